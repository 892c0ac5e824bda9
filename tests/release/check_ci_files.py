"""The CI files shipped beside complib-audit: the problem matcher, the
GitHub Actions workflow and the GitLab CI job.

Usage: check_ci_files.py NODE CI_FOLDER MANUAL WINE_RUN DUMP_TOOL LIBRARY_DIR AUDIT_TOOL CELLS_DB PARTS_DB

The problem matcher's pattern, applied in Node as the runner applies it, to
the real text report of libraries that break every rule, and of cells whose
names read as a line's fields, each line with and without the CR of its CR
LF: every finding line gives the file, severity,
message and rule of its finding in the JSON report, and the summary line
nothing. The workflow and the job parse as YAML, run the commands that the
audit manual documents for them and no other, and upload the reports that their
check command writes.
"""

import json
import re
import shlex
import subprocess
import sys
import tempfile
from pathlib import Path

import yaml

from check_audit_reports import check, section
from tool_runs import dump

MATCHER = "complib-audit-problem-matcher.json"
WORKFLOW = "complib-audit.github-workflow.yml"
GITLAB_JOB = "complib-audit.gitlab-ci.yml"


# Cells whose names read as a finding's fields: each has no pins, and the
# first name twice.
NAMES_DB = "".join(f'records {n}\nGetName {n} 0 "{name}"\nGetDescription {n} {hr}\nGetPins {n} 0 [ ]\n'
                   for n, name, hr in ((1, "a: error: b", '0 ""'), (2, "c: warning: d [e]", "-2147467259 null"),
                                       (3, "a: error: b", '0 ""')))


def matched(node, matcher, lines):
    run = subprocess.run([node, Path(__file__).with_name("problem_matcher.mjs"), matcher], input=json.dumps(lines),
                         capture_output=True, text=True, check=False)
    if run.returncode != 0:
        raise AssertionError(f"problem_matcher.mjs: status {run.returncode}: {run.stderr}")
    return json.loads(run.stdout)


def check_matcher(node, matcher, text, findings):
    lines = text.split("\n")[:-1]
    assert all(line.endswith("\r") for line in lines), "the text report's lines end in CR LF"
    expected = [{"file": f["file"], "severity": f["severity"], "message": f["message"], "code": f["rule"]}
                for f in findings] + [None]
    for what, given in (("with the CR", lines), ("without the CR", [line[:-1] for line in lines])):
        assert matched(node, matcher, given) == expected, f"{what}: {matched(node, matcher, given)}"


def manual_blocks(manual, info):
    """The manual's code blocks of this kind in its CI section, each as its lines."""
    blocks = re.findall(r"^```" + info + r"\n(.*?)^```$", section(manual, "CI"), re.MULTILINE | re.DOTALL)
    return [[line for line in block.splitlines() if line.strip()] for block in blocks]


def report_files(command):
    """{format: file} of a check command's --format F --output FILE pairs."""
    words = shlex.split(command)
    return {words[at + 1]: words[at + 3] for at in range(len(words) - 3)
            if words[at] == "--format" and words[at + 2] == "--output"}


def check_command(command):
    words = shlex.split(command)
    assert words[:2] == ["complib-audit", "check"], command
    for option in ("--baseline", "--approvals"):
        assert option in words, f"the check runs without {option}: {command}"
    reports = report_files(command)
    assert set(reports) == {"sarif", "codequality", "junit"}, reports
    return reports


def check_workflow(workflow, manual):
    # YAML 1.1 reads the key on as true.
    assert workflow.get("on", workflow.get(True)), "the workflow runs on nothing"
    [job] = workflow["jobs"].values()
    steps = job["steps"]
    runs = [line for step in steps if "run" in step for line in step["run"].splitlines() if line.strip()]
    assert all(step.get("shell") == "cmd" for step in steps if "run" in step), "a step runs outside cmd.exe"
    assert runs in manual_blocks(manual, "bat"), f"the manual shows no block of these commands: {runs}"
    assert any(line == "echo ::add-matcher::.github/" + MATCHER for line in runs), runs
    reports = check_command(runs[-1])
    [sarif] = [step for step in steps if step.get("uses", "").startswith("github/codeql-action/upload-sarif@")]
    assert sarif["with"]["sarif_file"] == reports["sarif"], sarif
    [kept] = [step for step in steps if step.get("uses", "").startswith("actions/upload-artifact@")]
    assert kept["with"]["path"].split() == [reports[f] for f in ("sarif", "codequality", "junit")], kept
    for step in (sarif, kept):
        assert "!cancelled()" in step["if"], f"{step['uses']} is skipped when the check fails"


def check_gitlab(pipeline, manual):
    [job] = pipeline.values()
    assert job["script"] in manual_blocks(manual, "powershell"), \
        f"the manual shows no block of these commands: {job['script']}"
    reports = check_command(job["script"][-1])
    artifacts = job["artifacts"]
    assert artifacts["when"] == "always", artifacts
    assert artifacts["reports"] == {"codequality": reports["codequality"], "junit": reports["junit"]}, artifacts
    assert artifacts["paths"] == [reports[f] for f in ("sarif", "codequality", "junit")], artifacts


def main(node, ci_folder, manual_path, wine_run, dump_tool, library_dir, audit_tool, cells_db, parts_db):
    manual = Path(manual_path).read_text(encoding="utf-8")
    ci = Path(ci_folder)
    with tempfile.TemporaryDirectory() as folder:
        for name, mode, database in (("cells.json", "cell", cells_db), ("parts.json", "parts", parts_db)):
            document = dump(wine_run, dump_tool, mode, library_dir, database)
            Path(folder, name).write_bytes(document.encode("utf-8") + b"\r\n")
        Path(folder, "names.db").write_text(NAMES_DB, encoding="utf-8")
        names = dump(wine_run, dump_tool, "cell", library_dir, str(Path(folder, "names.db")))
        Path(folder, "names.json").write_bytes(names.encode("utf-8") + b"\r\n")
        for documents in (("cells.json", "parts.json"), ("names.json",)):
            text = check(wine_run, audit_tool, folder, *documents, status=1)
            findings = json.loads(check(wine_run, audit_tool, folder, "--format", "json", *documents,
                                        status=1))["findings"]
            check_matcher(node, ci / MATCHER, text, findings)
    check_workflow(yaml.safe_load((ci / WORKFLOW).read_text(encoding="utf-8")), manual)
    check_gitlab(yaml.safe_load((ci / GITLAB_JOB).read_text(encoding="utf-8")), manual)


if __name__ == "__main__":
    main(*sys.argv[1:])
