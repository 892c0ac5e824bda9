"""complib-audit diff's reports as their readers take them, and as the manual shows them.

Usage: check_diff_reports.py NODE NODE_MODULES SCHEMA MANUAL WINE_RUN DUMP_TOOL LIBRARY_DIR AUDIT_TOOL
       SAMPLE_CELLS LATER_CELLS SAMPLE_PARTS LATER_PARTS

Dumps each sample library as OLD and its later release as NEW, and diffs them:
the JSON reports, and that of a document against itself, must hold to the
report's schema in Python's jsonschema and in ajv 8, strict, which must also
reject wrong reports made from them; so must the cell pair's with the sample
parts document as --parts. The manual's diff must show what the tool and its
jq recipes print for the parts pair and that cell pair.
"""

import json
import subprocess
import sys
import tempfile
from pathlib import Path

import jsonschema

from ajv_check import check_with_ajv
from tool_runs import code_blocks, dump, wine_environment

SECTIONS = ("diff", "The diff's JSON report")


def diff(wine_run, audit_tool, folder, *arguments, status):
    run = subprocess.run([wine_run, str(audit_tool), "diff", *arguments], capture_output=True, cwd=folder,
                         env=wine_environment(), timeout=120)
    if run.returncode != status or run.stderr:
        raise AssertionError(f"diff {' '.join(arguments)}: status {run.returncode}, standard error {run.stderr!r}")
    return run.stdout.decode("utf-8")


def wrong_reports(report):
    """Reports the schema must reject, each made from a real one."""
    change = next(change for change in report["changes"] if change["kind"] == "changed")
    added = next(change for change in report["changes"] if change["kind"] == "added")
    yield "an unknown kind", {**report, "changes": [{**change, "kind": "moved"}]}
    yield "a change without a path", {**report, "changes": [{k: v for k, v in change.items() if k != "path"}]}
    yield "an added element that breaks", {**report, "changes": [{**added, "breaking": True}]}
    yield "an added element with an old value", {**report, "changes": [{**added, "old": added["new"]}]}
    yield "a value with a result but no value", {**report, "changes": [{**change, "old": {"hr": 0}}]}
    yield "a location of three numbers", {**report, "changes": [{**change, "new": [1, 2, 3]}]}
    yield "a member more", {**report, "extra": 1}
    yield "no summary", {k: v for k, v in report.items() if k != "summary"}
    yield "a negative count", {**report, "summary": {**report["summary"], "added": -1}}
    yield "another report", {**report, "report": "complib-audit check"}
    in_record = next(change for change in report["changes"] if change["record"] is not None and " / " in change["path"])
    yield "a path without its record", {
        **report, "changes": [{**in_record, "path": in_record["path"].split(" / ", 1)[1]}]}
    yield "a record's change as the head's", {**report, "changes": [{**in_record, "record": None}]}


def wrong_impact_reports(report, plain):
    """Reports with the parts document's impact that the schema must reject, made from real ones."""
    impact = report["impact"][0]
    summary = {k: v for k, v in report["summary"].items() if k != "affected_parts"}
    yield "an impact without its count", {**report, "summary": summary}
    yield "a count without the impact", {**plain, "summary": {**plain["summary"], "affected_parts": 0}}
    yield "an impact of a parts diff", {**report, "mode": "parts"}
    yield "a cell's impact without its parts", {**report, "impact": [{k: v for k, v in impact.items() if k != "parts"}]}
    yield "a part listed twice", {**report, "impact": [{**impact, "parts": impact["parts"] * 2}]}
    yield "a cell's path without its quotes", {**report, "impact": [{**impact, "path": impact["record"]}]}
    later = later_impact(impact)
    yield "a later impact with the parts too", {**report, "impact": [impact, {**later, "parts": impact["parts"]}]}
    yield "a reference without the record's occurrence", {
        **report, "impact": [impact, {**later, "parts_at": impact["path"]}]}


def later_impact(impact):
    """Another record of the impact's cell, which refers to the first for its parts."""
    listed = {k: v for k, v in impact.items() if k != "parts"}
    return {**listed, "path": impact["path"] + " #2", "parts_at": impact["path"] + " #1"}


def block_after(blocks, command):
    """The text block that follows the shell block that ends with `command`."""
    for at, (info, text) in enumerate(blocks[:-1]):
        if info == "sh" and text.strip().splitlines()[-1] == command:
            return blocks[at + 1][1]
    raise AssertionError(f"the manual's {SECTIONS} show no block for {command!r}")


def check_manual(manual, text_reports, folder):
    """The manual's example reports, to validate; fails where it shows what the tool does not print.

    text_reports: {command: report}; each jq recipe runs in `folder`, where its reports are."""
    blocks = [block for section in SECTIONS for block in code_blocks(manual, section)]
    for command, text_report in text_reports.items():
        shown = block_after(blocks, command)
        if shown != text_report.replace("\r\n", "\n"):
            raise AssertionError(f"the manual shows\n{shown}\nthe tool writes\n{text_report}")
    recipes = [text.strip().splitlines()[-1] for info, text in blocks if info == "sh"]
    recipes = [recipe for recipe in recipes if recipe.startswith("jq ")]
    if len(recipes) < 2:
        raise AssertionError(f"the manual's {SECTIONS} have not their two jq recipes")
    for recipe in recipes:
        printed = subprocess.run(recipe, shell=True, capture_output=True, text=True, check=True, cwd=folder).stdout
        if printed != block_after(blocks, recipe):
            raise AssertionError(f"{recipe} prints\n{printed}")
    return [text for info, text in blocks if info == "json"]


def main(node, node_modules, schema_path, manual_path, wine_run, dump_tool, library_dir, audit_tool,
         sample_cells, later_cells, sample_parts, later_parts):
    schema = json.loads(Path(schema_path).read_text(encoding="utf-8"))
    jsonschema.Draft202012Validator.check_schema(schema)
    validator = jsonschema.Draft202012Validator(schema)
    reports = {}
    with tempfile.TemporaryDirectory() as folder:
        for mode, sample, later in (("cell", sample_cells, later_cells), ("parts", sample_parts, later_parts)):
            for name, database in (("old", sample), ("new", later)):
                document = dump(wine_run, dump_tool, mode, library_dir, database)
                Path(folder, f"{mode}-{name}.json").write_bytes(document.encode("utf-8") + b"\r\n")
            reports[f"the {mode} pair"] = diff(wine_run, audit_tool, folder, "--format", "json",
                                               f"{mode}-old.json", f"{mode}-new.json", status=1)
            reports[f"a {mode} document against itself"] = diff(
                wine_run, audit_tool, folder, "--format", "json", f"{mode}-old.json", f"{mode}-old.json", status=0)
        # The cell pair with the parts that place its cells, under the names the manual gives them.
        for name, document in (("cells-old", "cell-old"), ("cells-new", "cell-new"), ("parts", "parts-old")):
            Path(folder, f"{name}.json").write_bytes(Path(folder, f"{document}.json").read_bytes())
        reports["the cell pair with its parts"] = diff(
            wine_run, audit_tool, folder, "--format", "json", "--parts", "parts.json", "cells-old.json",
            "cells-new.json", status=1)
        reports["a cell document against itself with its parts"] = diff(
            wine_run, audit_tool, folder, "--format", "json", "--parts", "parts.json", "cells-old.json",
            "cells-old.json", status=0)
        Path(folder, "parts-changes.json").write_text(reports["the parts pair"], encoding="utf-8")
        Path(folder, "cells-changes.json").write_text(reports["the cell pair with its parts"], encoding="utf-8")
        text_reports = {
            f"complib-audit diff {arguments}": diff(wine_run, audit_tool, folder, *arguments.split(), status=1)
            for arguments in ("parts-old.json parts-new.json", "--parts parts.json cells-old.json cells-new.json")}
        examples = check_manual(Path(manual_path).read_text(encoding="utf-8"), text_reports, folder)

    for what, report in reports.items():
        if not report.endswith("\r\n") or "\n" in report[:-2]:
            raise AssertionError(f"{what}: not one line ended by CR LF")
    if not examples:
        raise AssertionError(f"the manual's {SECTIONS} show no JSON report")
    reports.update((f"the manual's example {at + 1}", json.dumps(json.loads(text))) for at, text in enumerate(examples))
    with_parts = json.loads(reports["the cell pair with its parts"])
    first = with_parts["impact"][0]
    reports["a repeated cell's impacts"] = json.dumps(
        {**with_parts, "impact": [{**first, "path": first["path"] + " #1"}, later_impact(first)]})
    for report in reports.values():
        validator.validate(json.loads(report))
    kinds = {change["kind"] for report in reports.values() for change in json.loads(report)["changes"]}
    if kinds != {"added", "removed", "changed", "renumbered"}:
        raise AssertionError(f"the pairs show only the kinds {sorted(kinds)}")
    wrong = [[what, json.dumps(report)] for what, report in wrong_reports(json.loads(reports["the cell pair"]))]
    wrong += [[what, json.dumps(report)] for what, report in wrong_impact_reports(
        json.loads(reports["the cell pair with its parts"]), json.loads(reports["the cell pair"]))]
    for what, report in wrong:
        if validator.is_valid(json.loads(report)):
            raise AssertionError(f"jsonschema accepted {what}")
    check_with_ajv(node, node_modules, schema_path, [[what, report] for what, report in reports.items()], wrong)


if __name__ == "__main__":
    main(*sys.argv[1:])
