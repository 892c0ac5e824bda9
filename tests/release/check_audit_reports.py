"""complib-audit check's reports as their readers take them.

Usage: check_audit_reports.py NODE NODE_MODULES SCHEMA MANUAL WINE_RUN DUMP_TOOL LIBRARY_DIR AUDIT_TOOL CELLS_DB PARTS_DB

Dumps the two databases, whose faults make every rule find something, and
checks what complib-audit check reports on them: its JSON reports (with and
without a baseline, of either document alone and of both) against the
report's schema in ajv 8, strict, through check_schema_ajv.mjs, which must
also reject wrong reports; its JUnit report with Python's XML parser, as CI
servers read it (testsuites, testsuite, one testcase per rule, failures with
their findings, and the counts); and that the manual's table of rules, the
schema and the tool name the same rules with the same severities, and that
its example reports are the tool's.
"""

import json
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree
from pathlib import Path

from ajv_check import check_with_ajv
from tool_runs import code_blocks, dump, wine_environment



def check(wine_run, audit_tool, folder, *arguments, status):
    run = subprocess.run([wine_run, str(audit_tool), "check", *arguments], capture_output=True,
                         cwd=folder, env=wine_environment(), timeout=120)
    if run.returncode != status or run.stderr:
        raise AssertionError(f"check {' '.join(arguments)}: status {run.returncode}, "
                             f"standard error {run.stderr!r}")
    return run.stdout.decode("utf-8")


def schema_rules(schema):
    finding = schema["$defs"]["finding"]
    rules = finding["properties"]["rule"]["enum"]
    warnings = set(finding["if"]["properties"]["rule"]["enum"])
    return {rule: "warning" if rule in warnings else "error" for rule in rules}


def section(manual, title):
    start = manual.index(f"\n## {title}\n")
    end = manual.find("\n## ", start + 1)
    return manual[start:end]


def manual_rules(manual):
    """The table of the manual's Rules: {id: severity}."""
    rows = re.findall(r"^\| `([a-z-]+)` \| (error|warning) \|", section(manual, "Rules"), re.MULTILINE)
    if not rows:
        raise AssertionError("the manual has no table of the check's rules")
    return dict(rows)


def wrong_reports(report):
    """Reports the schema must reject, each made from a real one."""
    finding = report["findings"][0]
    flipped = "warning" if finding["severity"] == "error" else "error"
    yield "a finding of the wrong severity", {**report, "findings": [{**finding, "severity": flipped}]}
    yield "an upper-case fingerprint", {**report, "findings": [{**finding, "fingerprint": finding["fingerprint"].upper()}]}
    yield "an unknown rule", {**report, "findings": [{**finding, "rule": "no-such-rule"}]}
    yield "a finding without a path", {**report, "findings": [{k: v for k, v in finding.items() if k != "path"}]}
    yield "a member more", {**report, "extra": 1}
    yield "no summary", {k: v for k, v in report.items() if k != "summary"}
    yield "no fingerprint scheme", {k: v for k, v in report.items() if k != "fingerprints"}
    yield "an earlier fingerprint scheme", {**report, "fingerprints": "complib-audit-1"}
    yield "a negative count", {**report, "summary": {**report["summary"], "errors": -1}}


def check_junit(text_report, junit, rules):
    root = ElementTree.fromstring(junit.encode("utf-8"))
    assert root.tag == "testsuites", root.tag
    suites = root.findall("testsuite")
    assert len(suites) == 1, len(suites)
    cases = suites[0].findall("testcase")
    assert [case.get("name") for case in cases] == list(rules), [case.get("name") for case in cases]
    failed = [case for case in cases if case.find("failure") is not None]
    skipped = [case for case in cases if case.find("skipped") is not None]
    for element in (root, suites[0]):
        assert element.get("tests") == str(len(cases)), element.attrib
        assert element.get("failures") == str(len(failed)), element.attrib
        assert element.get("skipped") == str(len(skipped)), element.attrib
        assert element.get("errors") == "0", element.attrib
    lines = text_report.splitlines()[:-1]
    for case in cases:
        rule = case.get("name")
        expected = [line for line in lines if line.endswith(f" [{rule}]")]
        failure = case.find("failure")
        if not expected:
            assert failure is None, rule
            continue
        assert failure is not None, rule
        assert failure.get("type") == rules[rule], (rule, failure.attrib)
        count = f"{len(expected)} finding" + ("" if len(expected) == 1 else "s")
        assert failure.get("message") == count, (rule, failure.attrib)
        assert failure.text.strip().split("\n") == expected, (rule, failure.text)
    return len(failed)


def main(node, node_modules, schema_path, manual_path, wine_run, dump_tool, library_dir, audit_tool,
         cells_db, parts_db):
    schema = json.loads(Path(schema_path).read_text(encoding="utf-8"))
    rules = schema_rules(schema)
    manual = Path(manual_path).read_text(encoding="utf-8")
    assert manual_rules(manual) == rules, f"the manual's {manual_rules(manual)} against schema {rules}"
    blocks = code_blocks(manual, "check")
    shown_report = next(text for (info, text), (_, before) in zip(blocks[1:], blocks)
                        if info == "text" and before.strip().endswith("complib-audit check cells.json parts.json"))
    example_json = next(text for info, text in code_blocks(manual, "The check's JSON report") if info == "json")

    with tempfile.TemporaryDirectory() as folder:
        for name, mode, database in (("cells.json", "cell", cells_db), ("parts.json", "parts", parts_db)):
            document = dump(wine_run, dump_tool, mode, library_dir, database)
            Path(folder, name).write_bytes(document.encode("utf-8") + b"\r\n")

        both = check(wine_run, audit_tool, folder, "--format", "json", "cells.json", "parts.json", status=1)
        Path(folder, "baseline.json").write_text(both, encoding="utf-8")
        reports = {
            "both documents": both,
            "the cell document": check(wine_run, audit_tool, folder, "--format", "json", "cells.json", status=1),
            "the parts document": check(wine_run, audit_tool, folder, "--format", "json", "parts.json", status=1),
            "both against their baseline": check(wine_run, audit_tool, folder, "--format", "json",
                                                 "--baseline", "baseline.json", "cells.json", "parts.json",
                                                 status=0),
        }
        for what, report in reports.items():
            assert report.endswith("\r\n") and "\n" not in report.replace("\r\n", ""), what
        found = {finding["rule"] for finding in json.loads(both)["findings"]}
        assert found == set(rules), f"the fixtures leave rules without findings: {set(rules) - found}"
        suppressed = json.loads(reports["both against their baseline"])
        assert all(finding["suppressed"] for finding in suppressed["findings"]), suppressed

        text = check(wine_run, audit_tool, folder, "cells.json", "parts.json", status=1)
        assert text.replace("\r\n", "\n") == shown_report, f"the manual's report is not the tool's:\n{text}"
        example = json.loads(example_json)
        real = json.loads(both)
        assert example["findings"] == real["findings"][:len(example["findings"])], example
        assert {**example, "findings": []} == {**real, "findings": []}, example
        suppressed_line = check(wine_run, audit_tool, folder, "--baseline", "baseline.json", "cells.json",
                                "parts.json", status=0).strip()
        assert f"reports `{suppressed_line}`" in section(manual, "Baseline"), suppressed_line
        junit = check(wine_run, audit_tool, folder, "--format", "junit", "cells.json", "parts.json", status=1)
        failed = check_junit(text, junit, rules)
        assert failed == len(rules), f"{failed} rules failed of {len(rules)}"
        cells_alone = check(wine_run, audit_tool, folder, "cells.json", status=1)
        check_junit(cells_alone, check(wine_run, audit_tool, folder, "--format", "junit", "cells.json", status=1),
                    rules)

    accept = [[what, report] for what, report in reports.items()]
    reject = [[what, json.dumps(wrong)] for what, wrong in wrong_reports(json.loads(both))]
    check_with_ajv(node, node_modules, schema_path, accept, reject)


if __name__ == "__main__":
    main(*sys.argv[1:])
