"""complib-audit check's reports as their readers take them.

Usage: check_audit_reports.py NODE NODE_MODULES SCHEMA APPROVALS_SCHEMA JUNIT_XSD MANUAL WINE_RUN DUMP_TOOL
       LIBRARY_DIR AUDIT_TOOL CELLS_DB PARTS_DB

Dumps the two databases, whose faults make every rule find something, and
checks what complib-audit check reports on them: its JSON reports (with and
without a baseline and approvals, of either document alone and of both)
against the report's schema in ajv 8, strict, through check_schema_ajv.mjs,
which must also reject wrong reports; the approvals files the tool takes and
refuses against their schema, the same way; its JUnit reports under each
--fail-on against a JUnit XSD (lxml) and through junitparser, as CI servers
read them (one testcase per rule, failed exactly when its findings fail the
run, passed with them in its output otherwise, and the counts); and that
the manual's table of rules, the schemas and the tool's --help name the same
rules with the same severities, and that its example reports, approvals and
refresh of a baseline are the tool's.
"""

import json
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree
from pathlib import Path

from junitparser import Failure, JUnitXml, Skipped
from lxml import etree

from ajv_check import check_with_ajv
from tool_runs import code_blocks, dump, wine_environment


def audit(wine_run, audit_tool, folder, *arguments, status, error=b""):
    run = subprocess.run([wine_run, str(audit_tool), *arguments], capture_output=True,
                         cwd=folder, env=wine_environment(), timeout=120)
    if run.returncode != status or (run.stderr if error is None else run.stderr != error):
        raise AssertionError(f"{' '.join(arguments)}: status {run.returncode}, "
                             f"standard error {run.stderr!r}")
    return run.stdout.decode("utf-8")


def check(wine_run, audit_tool, folder, *arguments, status):
    return audit(wine_run, audit_tool, folder, "check", *arguments, status=status)


def schema_rules(schema):
    rules = schema["$defs"]["rule"]["enum"]
    warnings = set(schema["$defs"]["finding"]["allOf"][0]["if"]["properties"]["rule"]["enum"])
    return {rule: "warning" if rule in warnings else "error" for rule in rules}


def help_rules(help_text):
    """The rules the tool's --help lists: {id: severity}, in its order."""
    return dict(re.findall(r"^  ([a-z-]+) +(error|warning) +\S", help_text, re.MULTILINE))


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
    yield "an earlier fingerprint scheme", {**report, "fingerprints": "complib-audit-2"}
    yield "a negative count", {**report, "summary": {**report["summary"], "errors": -1}}
    yield "no approved count", {**report, "summary": {k: v for k, v in report["summary"].items() if k != "approved"}}
    yield "no state", {**report, "findings": [{k: v for k, v in finding.items() if k != "state"}]}
    yield "an unknown state", {**report, "findings": [{**finding, "state": "old"}]}
    yield "a new finding suppressed", {**report, "findings": [{**finding, "state": "new", "suppressed": True}]}
    yield "a baselined finding not suppressed", {**report, "findings": [{**finding, "state": "baselined",
                                                                        "suppressed": False}]}
    yield "an approved finding without its reason", {**report, "findings": [{**finding, "state": "approved",
                                                                           "suppressed": True}]}
    yield "a reason on a new finding", {**report, "findings": [{**finding, "state": "new", "suppressed": False,
                                                               "reason": "r"}]}
    yield "no stale baseline list", {k: v for k, v in report.items() if k != "stale_baseline"}
    yield "a stale fingerprint of 15 digits", {**report, "stale_baseline": ["0123456789abcde"]}
    yield "a stale approval without its number", {**report, "stale_approvals": [{"rule": "unused-cell", "record": "C"}]}
    yield "an expired approval of an unknown rule", {**report, "expired_approvals": [
        {"approval": 1, "rule": "no-such-rule", "record": "C", "expires": "2020-01-01"}]}


# Approvals files: what the tool takes, and what it refuses (64) and the
# schema rejects.
GOOD_APPROVALS = [
    ["every member", {"approvals": [{"rule": "shared-cell-pin", "record": "P1", "path": "top cell pin #3",
                                     "reason": "power pins in every gate", "expires": "2999-12-31"}]}],
    ["the fewest members", {"approvals": [{"rule": "getter-failed", "record": "*", "reason": "a known driver fault"}]}],
    ["none", {"approvals": []}],
    ["a reason of a character that is no white space, but JavaScript's \\s", {"approvals": [
        {"rule": "unused-cell", "record": "SPARE", "reason": "\ufeff"}]}],
]
WRONG_APPROVALS = [
    ["no reason", {"approvals": [{"rule": "unused-cell", "record": "SPARE"}]}],
    ["an empty reason", {"approvals": [{"rule": "unused-cell", "record": "SPARE", "reason": ""}]}],
    ["a reason of Unicode's white space", {"approvals": [
        {"rule": "unused-cell", "record": "SPARE", "reason": "\t\n\v\f\r \x85\xa0\u1680\u2000\u200a\u2028\u2029\u202f\u205f\u3000"}]}],
    ["a reason of a next line alone", {"approvals": [{"rule": "unused-cell", "record": "SPARE", "reason": "\x85"}]}],
    ["an unknown rule", {"approvals": [{"rule": "unused-cells", "record": "SPARE", "reason": "r"}]}],
    ["a month 13", {"approvals": [{"rule": "unused-cell", "record": "SPARE", "reason": "r", "expires": "2027-13-01"}]}],
    ["a date with its time", {"approvals": [{"rule": "unused-cell", "record": "SPARE", "reason": "r",
                                             "expires": "2027-01-01T00:00:00Z"}]}],
    ["no record", {"approvals": [{"rule": "unused-cell", "reason": "r"}]}],
    ["a member more in an entry", {"approvals": [{"rule": "unused-cell", "record": "SPARE", "reason": "r", "x": 1}]}],
    ["a member more", {"approvals": [], "x": 1}],
    ["a list alone", [{"rule": "unused-cell", "record": "SPARE", "reason": "r"}]],
]


def check_approvals(wine_run, audit_tool, folder):
    for what, approvals in GOOD_APPROVALS:
        Path(folder, "approvals.json").write_text(json.dumps(approvals), encoding="utf-8")
        check(wine_run, audit_tool, folder, "--approvals", "approvals.json", "cells.json", "parts.json", status=1)
    for what, approvals in WRONG_APPROVALS:
        Path(folder, "approvals.json").write_text(json.dumps(approvals), encoding="utf-8")
        run = subprocess.run([wine_run, str(audit_tool), "check", "--approvals", "approvals.json", "cells.json"],
                             capture_output=True, cwd=folder, env=wine_environment(), timeout=120)
        assert run.returncode == 64 and run.stderr.startswith(b"complib-audit: approvals.json: "), (what, run)
    return ([[what, json.dumps(approvals)] for what, approvals in GOOD_APPROVALS],
            [[what, json.dumps(approvals)] for what, approvals in WRONG_APPROVALS])


def fails_run(severity, policy):
    return policy == "warning" or (policy == "error" and severity == "error")


def check_junit(text_report, junit, rules, policy, xsd):
    """The JUnit report of the run whose text report is text_report; the number of failed cases."""
    document = etree.fromstring(junit.encode("utf-8"))
    if not xsd.validate(document):
        raise AssertionError(f"the JUnit report does not hold to the XSD: {xsd.error_log}")
    root = ElementTree.fromstring(junit.encode("utf-8"))
    assert root.tag == "testsuites", root.tag
    suites = list(JUnitXml.fromstring(junit.encode("utf-8")))
    assert len(suites) == 1, len(suites)
    cases = list(suites[0])
    assert [case.name for case in cases] == list(rules), [case.name for case in cases]
    failed = [case for case in cases if any(isinstance(result, Failure) for result in case.result)]
    skipped = [case for case in cases if case.is_skipped]
    for element in (root, root.find("testsuite")):
        assert element.get("tests") == str(len(cases)), element.attrib
        assert element.get("failures") == str(len(failed)), element.attrib
        assert element.get("skipped") == str(len(skipped)), element.attrib
        assert element.get("errors") == "0", element.attrib
    lines = [line for line in text_report.splitlines() if re.search(r" \[[a-z-]+\]$", line)]
    for case in cases:
        rule = case.name
        expected = [line for line in lines if line.endswith(f" [{rule}]")]
        failures = [result for result in case.result if isinstance(result, Failure)]
        if not expected or not fails_run(rules[rule], policy):
            assert not failures, (rule, policy)
            if expected:
                assert case.is_passed, (rule, policy)
                assert case.system_out.strip().split("\n")[:len(expected)] == expected, (rule, case.system_out)
            continue
        assert len(failures) == 1, (rule, policy)
        assert failures[0].type == rules[rule], (rule, failures[0].type)
        count = f"{len(expected)} finding" + ("" if len(expected) == 1 else "s")
        assert failures[0].message == count, (rule, failures[0].message)
        assert failures[0].text.strip().split("\n") == expected, (rule, failures[0].text)
    return len(failed)


def check_refresh(wine_run, audit_tool, folder, manual):
    """The manual's refresh of a baseline drops the approved findings, which baseline.json holds too."""
    Path(folder, "check-baseline.json").write_bytes(Path(folder, "baseline.json").read_bytes())
    both = ["--approvals", "site-approvals.json", "cells.json", "parts.json"]
    check(wine_run, audit_tool, folder, "--format", "json", "--output", "check.json", "--baseline",
          "check-baseline.json", *both, status=0)
    recipe = re.search(r"^jq .*check\.json > check-baseline\.json$", section(manual, "Approvals"), re.MULTILINE)
    assert recipe, "the manual has no refresh of a baseline"
    subprocess.run(recipe.group(0), shell=True, cwd=folder, check=True)
    refreshed = json.loads(check(wine_run, audit_tool, folder, "--format", "json", "--baseline",
                                 "check-baseline.json", *both, status=0))
    assert refreshed["stale_baseline"] == [], refreshed["stale_baseline"]
    assert refreshed["summary"] == {"errors": 0, "warnings": 0, "suppressed": 17, "approved": 2}, refreshed["summary"]


def main(node, node_modules, schema_path, approvals_schema_path, junit_xsd, manual_path, wine_run, dump_tool,
         library_dir, audit_tool, cells_db, parts_db):
    schema = json.loads(Path(schema_path).read_text(encoding="utf-8"))
    rules = schema_rules(schema)
    approvals_schema = json.loads(Path(approvals_schema_path).read_text(encoding="utf-8"))
    approvable = approvals_schema["$defs"]["approval"]["properties"]["rule"]["enum"]
    assert approvable == list(rules), f"the approvals' schema {approvable} against the report's {list(rules)}"
    manual = Path(manual_path).read_text(encoding="utf-8")
    assert manual_rules(manual) == rules, f"the manual's {manual_rules(manual)} against schema {rules}"
    blocks = code_blocks(manual, "check")
    shown_report = next(text for (info, text), (_, before) in zip(blocks[1:], blocks)
                        if info == "text" and before.strip().endswith("complib-audit check cells.json parts.json"))
    example_json = next(text for info, text in code_blocks(manual, "The check's JSON report") if info == "json")
    approvals = dict(code_blocks(manual, "Approvals"))["json approvals.json"]
    xsd = etree.XMLSchema(etree.parse(junit_xsd))

    with tempfile.TemporaryDirectory() as folder:
        for name, mode, database in (("cells.json", "cell", cells_db), ("parts.json", "parts", parts_db)):
            document = dump(wine_run, dump_tool, mode, library_dir, database)
            Path(folder, name).write_bytes(document.encode("utf-8") + b"\r\n")

        both = check(wine_run, audit_tool, folder, "--format", "json", "cells.json", "parts.json", status=1)
        Path(folder, "baseline.json").write_text(both, encoding="utf-8")
        listed = help_rules(audit(wine_run, audit_tool, folder, "--help", status=0))
        assert list(listed.items()) == list(rules.items()), f"--help {listed} against the schema {rules}"
        Path(folder, "site-approvals.json").write_text(approvals, encoding="utf-8")
        reports = {
            "both documents": both,
            "the cell document": check(wine_run, audit_tool, folder, "--format", "json", "cells.json", status=1),
            "the parts document": check(wine_run, audit_tool, folder, "--format", "json", "parts.json", status=1),
            "both against their baseline": check(wine_run, audit_tool, folder, "--format", "json",
                                                 "--baseline", "baseline.json", "cells.json", "parts.json",
                                                 status=0),
            "both with the manual's approvals": check(wine_run, audit_tool, folder, "--format", "json",
                                                      "--approvals", "site-approvals.json", "cells.json",
                                                      "parts.json", status=1),
        }
        for what, report in reports.items():
            assert report.endswith("\r\n") and "\n" not in report.replace("\r\n", ""), what
        found = {finding["rule"] for finding in json.loads(both)["findings"]}
        assert found == set(rules), f"the fixtures leave rules without findings: {set(rules) - found}"
        suppressed = json.loads(reports["both against their baseline"])
        assert all(finding["suppressed"] for finding in suppressed["findings"]), suppressed
        assert {finding["state"] for finding in suppressed["findings"]} == {"baselined"}, suppressed
        approved = json.loads(reports["both with the manual's approvals"])
        states = {finding["rule"]: finding["state"] for finding in approved["findings"] if finding["state"] != "new"}
        assert states == {"shared-cell-pin": "approved", "unused-cell": "approved"}, states
        good_approvals, wrong_approvals = check_approvals(wine_run, audit_tool, folder)
        approved_line = check(wine_run, audit_tool, folder, "--approvals", "site-approvals.json", "cells.json",
                              "parts.json", status=1).splitlines()[-1]
        assert f"ends with `{approved_line}`" in " ".join(section(manual, "Approvals").split()), approved_line
        check_refresh(wine_run, audit_tool, folder, manual)

        text = check(wine_run, audit_tool, folder, "cells.json", "parts.json", status=1)
        assert text.replace("\r\n", "\n") == shown_report, f"the manual's report is not the tool's:\n{text}"
        example = json.loads(example_json)
        real = json.loads(both)
        assert example["findings"] == real["findings"][:len(example["findings"])], example
        assert {**example, "findings": []} == {**real, "findings": []}, example
        suppressed_line = check(wine_run, audit_tool, folder, "--baseline", "baseline.json", "cells.json",
                                "parts.json", status=0).strip()
        assert f"reports `{suppressed_line}`" in section(manual, "Baseline"), suppressed_line
        errors = [rule for rule, severity in rules.items() if severity == "error"]
        for policy, status, failing in (("error", 1, len(errors)), ("warning", 1, len(rules)), ("never", 0, 0)):
            junit = check(wine_run, audit_tool, folder, "--format", "junit", "--fail-on", policy, "cells.json",
                          "parts.json", status=status)
            failed = check_junit(text, junit, rules, policy, xsd)
            assert failed == failing, f"--fail-on {policy}: {failed} rules failed, not {failing}"
            cells_alone = check(wine_run, audit_tool, folder, "cells.json", status=1)
            check_junit(cells_alone, check(wine_run, audit_tool, folder, "--format", "junit", "--fail-on", policy,
                                           "cells.json", status=status),
                        rules, policy, xsd)
        approved_text = check(wine_run, audit_tool, folder, "--approvals", "site-approvals.json", "cells.json",
                              "parts.json", status=1)
        check_junit(approved_text, check(wine_run, audit_tool, folder, "--format", "junit", "--approvals",
                                         "site-approvals.json", "cells.json", "parts.json", status=1),
                    rules, "error", xsd)

    accept = [[what, report] for what, report in reports.items()]
    reject = [[what, json.dumps(wrong)] for what, wrong in wrong_reports(json.loads(both))]
    check_with_ajv(node, node_modules, schema_path, accept, reject)
    check_with_ajv(node, node_modules, approvals_schema_path, good_approvals, wrong_approvals)


if __name__ == "__main__":
    main(*sys.argv[1:])
