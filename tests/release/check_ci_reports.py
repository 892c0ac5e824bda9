"""complib-audit check's SARIF and Code Quality reports as CI servers take them.

Usage: check_ci_reports.py NODE NODE_MODULES SARIF_SCHEMA QUALITY_SCHEMA MULTITOOL MANUAL WINE_RUN DUMP_TOOL
                           LIBRARY_DIR AUDIT_TOOL CELLS_DB PARTS_DB

Dumps the two databases, whose faults make every rule find something, makes
a baseline of the cell document's findings, and checks both documents
against it in one run that writes the JSON, SARIF and Code Quality reports,
so that the reports hold new and baselined findings, and once more with the
documents named by absolute paths. Then: the SARIF report
against the SARIF 2.1.0 schema that the multitool ships, in ajv 8 with its
formats, which must also reject wrong reports; the SARIF multitool's
`validate` with its GitHub ingestion rules on, which must find no error in
either, and must find errors in a report made wrong (or the rules did not run);
its rules against the audit manual's table of rules, and each result against the
JSON report's finding; the Code Quality report against our schema, strict
in ajv, and each entry against the finding outside the baseline it stands
for.
"""

import copy
import json
import os
import subprocess
import sys
import tempfile
from pathlib import Path

from ajv_check import check_with_ajv
from check_audit_reports import check, section
from tool_runs import dump, windows_paths

FINGERPRINT_KEY = "complib-audit/v3"
QUALITY_SEVERITY = {"error": "major", "warning": "minor"}

# The multitool's GitHub ingestion rules, which its validate runs only when
# its configuration turns them on.
GITHUB_RULES = {
    "GH1001": "ProvideRequiredLocationProperties",
    "GH1002": "InlineThreadFlowLocations",
    "GH1003": "ProvideRequiredRegionProperties",
    "GH1004": "ReviewArraysThatExceedConfigurableDefaults",
    "GH1005": "LocationsMustBeRelativeUrisOrFilePaths",
    "GH1006": "ProvideCheckoutPath",
    "GH1007": "ProvideFullyFormattedMessageStrings",
    "GH1011": "ReferenceFinalSchema",
    "GH1013": "ProvideRequiredSarifLogProperties",
    "GH1014": "ProvideRequiredRunProperties",
    "GH1015": "ProvideRequiredResultProperties",
    "GH1016": "ProvideRequiredLocationProperties",
    "GH1017": "ProvideRequiredPhysicalLocationProperties",
    "GH1018": "ProvideRequiredToolProperties",
    "GH2012": "ProvideRequiredReportingDescriptorProperties",
}


def manual_rule_texts(manual):
    """{id: (finding, remedy)} of the manual's table of rules, code marks taken off."""
    rules = {}
    for line in section(manual, "Rules").splitlines():
        cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
        if len(cells) == 4 and cells[0].startswith("`") and cells[1] in ("error", "warning"):
            rules[cells[0].strip("`")] = tuple(cell.replace("`", "") for cell in cells[2:])
    if not rules:
        raise AssertionError("the manual has no table of the check's rules")
    return rules


def sentence(phrase):
    return phrase[0].upper() + phrase[1:] + "."


def check_sarif_rules(sarif, manual):
    driver = sarif["runs"][0]["tool"]["driver"]
    assert driver["name"] == "complib-audit", driver["name"]
    texts = manual_rule_texts(manual)
    assert [rule["id"] for rule in driver["rules"]] == list(texts), [rule["id"] for rule in driver["rules"]]
    for rule in driver["rules"]:
        finding, remedy = texts[rule["id"]]
        assert rule["fullDescription"]["text"] == sentence(finding), rule
        assert rule["help"]["text"] == sentence(remedy), rule
        short = rule["shortDescription"]["text"]
        assert short.endswith(".") and "\n" not in short and short != rule["fullDescription"]["text"], rule
    return driver["rules"]


def check_sarif_results(sarif, rules, findings):
    results = sarif["runs"][0]["results"]
    assert len(results) == len(findings), (len(results), len(findings))
    for result, finding in zip(results, findings):
        where = f"{finding['rule']} {finding['record']} {finding['path']}"
        rule = rules[result["ruleIndex"]]
        assert result["ruleId"] == rule["id"] == finding["rule"], where
        assert result["level"] == rule["defaultConfiguration"]["level"] == finding["severity"], where
        assert result["message"] == {"text": finding["message"]}, where
        assert result["partialFingerprints"] == {FINGERPRINT_KEY: finding["fingerprint"]}, where
        [location] = result["locations"]
        assert location["physicalLocation"] == {"artifactLocation": {"uri": finding["file"]},
                                                "region": {"startLine": 1}}, where
        logical = []
        if finding["record"] != "*":
            logical.append({"name": finding["record"], "kind": "object"})
        if finding["path"]:
            element = {"name": finding["path"], "kind": "element"}
            if finding["record"] != "*":
                element["fullyQualifiedName"] = json.dumps(finding["record"]) + " / " + finding["path"]
            logical.append(element)
        assert location["logicalLocations"] == logical, (where, location["logicalLocations"])
        suppressions = [{"kind": "external", "status": "accepted", "justification": "in the baseline"}]
        assert result.get("suppressions") == (suppressions if finding["suppressed"] else None), where


def check_quality(entries, findings):
    reported = [finding for finding in findings if not finding["suppressed"]]
    assert len(entries) == len(reported), (len(entries), len(reported))
    for entry, finding in zip(entries, reported):
        assert entry == {"description": finding["message"], "check_name": finding["rule"],
                         "fingerprint": finding["fingerprint"], "severity": QUALITY_SEVERITY[finding["severity"]],
                         "location": {"path": finding["file"], "lines": {"begin": 1}}}, (entry, finding)


def wrong_sarif(sarif):
    """Reports the SARIF schema must reject, each made from the real one."""
    def changed(change):
        wrong = copy.deepcopy(sarif)
        change(wrong["runs"][0])
        return wrong
    yield "another version", {**sarif, "version": "2.0.0"}
    yield "a level SARIF lacks", changed(lambda run: run["results"][0].update(level="fatal"))
    yield "a result without a message", changed(lambda run: run["results"][0].pop("message"))
    yield "a suppression of no kind", changed(lambda run: run["results"][0]["suppressions"][0].pop("kind"))
    yield "a rule level SARIF lacks", changed(
        lambda run: run["tool"]["driver"]["rules"][0]["defaultConfiguration"].update(level="error!"))
    yield "a URI with a space", changed(
        lambda run: run["results"][0]["locations"][0]["physicalLocation"]["artifactLocation"].update(uri="a b.db"))
    yield "a region at line 0", changed(
        lambda run: run["results"][0]["locations"][0]["physicalLocation"]["region"].update(startLine=0))


def wrong_quality(entries):
    """Reports the Code Quality schema must reject, each made from the real one."""
    entry = entries[0]
    yield "GitLab's severity blocker", [{**entry, "severity": "blocker"}]
    yield "an entry without a fingerprint", [{k: v for k, v in entry.items() if k != "fingerprint"}]
    yield "an upper-case fingerprint", [{**entry, "fingerprint": entry["fingerprint"].upper()}]
    yield "a location without lines", [{**entry, "location": {"path": entry["location"]["path"]}}]
    yield "a line other than 1", [{**entry, "location": {**entry["location"], "lines": {"begin": 2}}}]
    yield "an empty path", [{**entry, "location": {**entry["location"], "path": ""}}]
    yield "a member more", [{**entry, "categories": ["Bug Risk"]}]
    yield "an object, not an array", entry


def multitool_errors(multitool, folder, report):
    """The errors of the multitool's validate, GitHub's rules on, in `report`."""
    config = Path(folder, "github-rules.xml")
    config.write_text("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Properties>\n" + "".join(
        f'  <Properties Key="{rule}.{name}.Options">\n    <Property Key="RuleEnabled" Value="Error" />\n'
        "  </Properties>\n" for rule, name in GITHUB_RULES.items()) + "</Properties>\n", encoding="utf-8")
    log = Path(folder, "validation.sarif")
    log.unlink(missing_ok=True)
    environment = dict(os.environ, DOTNET_SYSTEM_GLOBALIZATION_INVARIANT="1", DOTNET_CLI_TELEMETRY_OPTOUT="1")
    try:
        run = subprocess.run([multitool, "validate", "--rule-kind", "Ghas;Sarif", "--config", str(config),
                              "--output", str(log), str(report)], capture_output=True, text=True,
                             env=environment, timeout=300)
    except OSError as error:
        raise AssertionError(f"cannot run the SARIF multitool {multitool} (scripts/setup installs it): {error}")
    if not log.exists():
        raise AssertionError(f"the multitool wrote no log: status {run.returncode}\n{run.stdout}\n{run.stderr}")
    results = json.loads(log.read_text(encoding="utf-8-sig"))["runs"][0]["results"]
    return [f"{result['ruleId']}: {result['message'].get('text', result['message'].get('id'))}"
            for result in results if result.get("level", "warning") == "error"]


def main(node, node_modules, sarif_schema, quality_schema, multitool, manual_path, wine_run, dump_tool,
         library_dir, audit_tool, cells_db, parts_db):
    manual = Path(manual_path).read_text(encoding="utf-8")
    with tempfile.TemporaryDirectory() as folder:
        for name, mode, database in (("cells.json", "cell", cells_db), ("parts.json", "parts", parts_db)):
            document = dump(wine_run, dump_tool, mode, library_dir, database)
            Path(folder, name).write_bytes(document.encode("utf-8") + b"\r\n")
        check(wine_run, audit_tool, folder, "--format", "json", "--output", "baseline.json", "cells.json", status=1)
        check(wine_run, audit_tool, folder, "--baseline", "baseline.json", "--format", "json", "--output",
              "check.json", "--format", "sarif", "--output", "check.sarif", "--format", "codequality", "--output",
              "quality.json", "cells.json", "parts.json", status=1)
        reports = {name: Path(folder, name).read_text(encoding="utf-8")
                   for name in ("check.json", "check.sarif", "quality.json")}
        findings = json.loads(reports["check.json"])["findings"]
        assert any(f["suppressed"] for f in findings) and not all(f["suppressed"] for f in findings), findings
        sarif = json.loads(reports["check.sarif"])
        rules = check_sarif_rules(sarif, manual)
        check_sarif_results(sarif, rules, findings)
        quality = json.loads(reports["quality.json"])
        check_quality(quality, findings)

        errors = multitool_errors(multitool, folder, Path(folder, "check.sarif"))
        assert not errors, "the multitool's validate found errors:\n" + "\n".join(errors)
        # Documents named by absolute paths: file URIs under the run's working directory.
        check(wine_run, audit_tool, folder, "--format", "sarif", "--output", "absolute.sarif",
              *windows_paths(Path(folder, "cells.json"), Path(folder, "parts.json")), status=1)
        absolute = json.loads(Path(folder, "absolute.sarif").read_text(encoding="utf-8"))["runs"][0]
        root = absolute["invocations"][0]["workingDirectory"]["uri"]
        assert {result["locations"][0]["physicalLocation"]["artifactLocation"]["uri"]
                for result in absolute["results"]} == {root + "cells.json", root + "parts.json"}, absolute
        errors = multitool_errors(multitool, folder, Path(folder, "absolute.sarif"))
        assert not errors, "the multitool's validate found errors in absolute locations:\n" + "\n".join(errors)
        wrong = copy.deepcopy(sarif)
        location = wrong["runs"][0]["results"][0]["locations"][0]["physicalLocation"]
        location.pop("region")
        location["artifactLocation"]["uri"] = "file:///C:/libs/cells.db"
        Path(folder, "wrong.sarif").write_text(json.dumps(wrong), encoding="utf-8")
        wrong_errors = multitool_errors(multitool, folder, Path(folder, "wrong.sarif"))
        assert any(error.startswith("GH") for error in wrong_errors), \
            f"the GitHub rules did not run: a report without a region passed ({wrong_errors})"

    check_with_ajv(node, node_modules, sarif_schema, [["the SARIF report", reports["check.sarif"]]],
                   [[what, json.dumps(report)] for what, report in wrong_sarif(sarif)], strict=False)
    check_with_ajv(node, node_modules, quality_schema, [["the Code Quality report", reports["quality.json"]],
                                                        ["no findings", "[]"]],
                   [[what, json.dumps(report)] for what, report in wrong_quality(quality)])


if __name__ == "__main__":
    main(*sys.argv[1:])
