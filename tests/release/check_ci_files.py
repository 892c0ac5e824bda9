"""The CI files shipped beside complib-audit: the problem matcher, the
GitHub Actions workflows for a Windows and a Linux runner, the GitLab CI job
and the empty approvals file.

Usage: check_ci_files.py NODE NODE_MODULES APPROVALS_SCHEMA CI_FOLDER MANUAL WINE_RUN DUMP_TOOL LIBRARY_DIR
                         AUDIT_TOOL CELLS_DB PARTS_DB

The problem matcher's pattern, applied in Node as the runner applies it, to
the real text report of libraries that break every rule, and of cells whose
names read as a line's fields, each line with and without the CR of its CR
LF: every finding line gives the file, severity,
message and rule of its finding in the JSON report, and the summary line
nothing. The workflows and the job parse as YAML, run the commands that the
audit manual documents for them and no other, ask for the permissions that
uploading SARIF needs, and upload the reports that their check command
writes. A first run as the manual tells it, from a folder with nothing but
the documents of those libraries: each check command ends with 66; with the
shipped approvals file (valid under its schema in ajv) and the baseline the
manual's command makes, each ends with 0.
"""

import json
import shlex
import subprocess
import sys
import tempfile
from pathlib import Path

import yaml

from ajv_check import check_with_ajv
from check_audit_reports import check, section
from tool_runs import code_blocks, dump, wine_environment

MATCHER = "complib-audit-problem-matcher.json"
WORKFLOW = "complib-audit.github-workflow.yml"
LINUX_WORKFLOW = "complib-audit.github-workflow-linux.yml"
GITLAB_JOB = "complib-audit.gitlab-ci.yml"
APPROVALS = "check-approvals.json"
# The SARIF upload needs actions: read in a private repository.
PERMISSIONS = {"actions": "read", "contents": "read", "security-events": "write"}


# Cells whose names read as a finding's fields: each has no pins, and the
# first name twice.
NAMES_DB = "".join(f'records {n}\nGetName {n} 0 "{name}"\nGetDescription {n} {hr}\nGetPins {n} 0 [ ]\n'
                   for n, name, hr in ((1, "a: error: b", '0 ""'), (2, "c: warning: d [e]", "-2147467259 null"),
                                       (3, "a: error: b", '0 ""'), (4, 'q\\"u\\\\ote', '0 ""')))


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
    return [[line for line in block.splitlines() if line.strip()]
            for kind, block in code_blocks(section(manual, "CI")) if kind == info]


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


def run_lines(steps):
    return [line for step in steps if "run" in step for line in step["run"].splitlines() if line.strip()]


def check_uploads(steps, reports):
    [sarif] = [step for step in steps if step.get("uses", "").startswith("github/codeql-action/upload-sarif@")]
    assert sarif["with"]["sarif_file"] == reports["sarif"], sarif
    [kept] = [step for step in steps if step.get("uses", "").startswith("actions/upload-artifact@")]
    assert kept["with"]["path"].split() == [reports[f] for f in ("sarif", "codequality", "junit")], kept
    for step in (sarif, kept):
        assert "!cancelled()" in step["if"], f"{step['uses']} is skipped when the check fails"


def check_github(workflow):
    # YAML 1.1 reads the key on as true.
    assert workflow.get("on", workflow.get(True)), "the workflow runs on nothing"
    assert workflow["permissions"] == PERMISSIONS, workflow["permissions"]


def check_workflow(workflow, manual):
    """The Windows runner's workflow; its check command and its dumps."""
    check_github(workflow)
    [job] = workflow["jobs"].values()
    steps = job["steps"]
    runs = run_lines(steps)
    assert all(step.get("shell") == "cmd" for step in steps if "run" in step), "a step runs outside cmd.exe"
    assert runs in manual_blocks(manual, "bat"), f"the manual shows no block of these commands: {runs}"
    assert any(line == "echo ::add-matcher::.github/" + MATCHER for line in runs), runs
    check_uploads(steps, check_command(runs[-1]))
    return runs[-1], runs[:2]


def check_linux_workflow(workflow, manual, dumps):
    """The workflow that dumps on the Windows runner and checks on a Linux one; its check command."""
    check_github(workflow)
    jobs = workflow["jobs"]
    assert set(jobs) == {"dump", "check"} and jobs["check"]["needs"] == "dump", jobs
    assert "windows" in jobs["dump"]["runs-on"] and "linux" in jobs["check"]["runs-on"], jobs
    dump_steps, check_steps = jobs["dump"]["steps"], jobs["check"]["steps"]
    assert run_lines(dump_steps) == dumps, f"the dumps are not the Windows workflow's: {run_lines(dump_steps)}"
    assert all(step.get("shell") == "cmd" for step in dump_steps if "run" in step), "a dump runs outside cmd.exe"
    [handed] = [step for step in dump_steps if step.get("uses", "").startswith("actions/upload-artifact@")]
    assert handed["with"]["path"].split() == [shlex.split(line)[-1] for line in dumps], handed
    [taken] = [step for step in check_steps if step.get("uses", "").startswith("actions/download-artifact@")]
    assert taken["with"]["name"] == handed["with"]["name"], taken
    runs = run_lines(check_steps)
    assert all(step.get("shell") == "sh" for step in check_steps if "run" in step), "a check step runs outside sh"
    assert runs in manual_blocks(manual, ""), f"the manual shows no block of these commands: {runs}"
    assert runs[0] == "echo ::add-matcher::.github/" + MATCHER, runs
    check_uploads(check_steps, check_command(runs[-1]))
    return runs[-1]


def check_gitlab(pipeline, manual):
    [job] = pipeline.values()
    assert job["script"] in manual_blocks(manual, "powershell"), \
        f"the manual shows no block of these commands: {job['script']}"
    reports = check_command(job["script"][-1])
    artifacts = job["artifacts"]
    assert artifacts["when"] == "always", artifacts
    assert artifacts["reports"] == {"codequality": reports["codequality"], "junit": reports["junit"]}, artifacts
    assert artifacts["paths"] == [reports[f] for f in ("sarif", "codequality", "junit")], artifacts
    return job["script"][-1]


def first_baseline(manual):
    """The manual's command that makes the first baseline."""
    made = [line for block in manual_blocks(manual, "sh") for line in block
            if report_files(line).get("json") == "check-baseline.json"]
    assert len(made) == 1, f"the CI section shows {len(made)} commands that make check-baseline.json: {made}"
    return made[0]


def check_first_run(wine_run, audit_tool, ci, manual, documents, commands):
    """Each check command in a folder of the documents alone, then with the
    shipped approvals file and the baseline that the manual makes."""
    def status(line, folder):
        words = shlex.split(line)
        assert words[0] == "complib-audit", line
        return subprocess.run([wine_run, audit_tool, *words[1:]], cwd=folder, env=wine_environment(),
                              capture_output=True, timeout=120, check=False).returncode

    baseline = first_baseline(manual)
    with tempfile.TemporaryDirectory() as folder:
        for name in ("cells.json", "parts.json"):
            Path(folder, name).write_bytes(Path(documents, name).read_bytes())
        for command in commands:
            assert status(command, folder) == 66, f"without the baseline and approvals: {command}"
        Path(folder, APPROVALS).write_bytes((ci / APPROVALS).read_bytes())
        strict = " ".join(word for word in shlex.split(baseline) if word not in ("--fail-on", "never"))
        assert "--fail-on never" in baseline and status(strict, folder) == 1, \
            f"the baseline of a library with errors, made without --fail-on never: {strict}"
        assert status(baseline, folder) == 0, baseline
        for command in commands:
            assert status(command, folder) == 0, f"the first run after the baseline: {command}"


def main(node, node_modules, approvals_schema, ci_folder, manual_path, wine_run, dump_tool, library_dir, audit_tool,
         cells_db, parts_db):
    manual = Path(manual_path).read_text(encoding="utf-8")
    ci = Path(ci_folder)
    approvals = (ci / APPROVALS).read_text(encoding="utf-8")
    check_with_ajv(node, node_modules, approvals_schema, [[APPROVALS, approvals]],
                   [["its key misspelt", approvals.replace('"approvals"', '"approval"')]])
    command, dumps = check_workflow(yaml.safe_load((ci / WORKFLOW).read_text(encoding="utf-8")), manual)
    commands = [command,
                check_linux_workflow(yaml.safe_load((ci / LINUX_WORKFLOW).read_text(encoding="utf-8")), manual, dumps),
                check_gitlab(yaml.safe_load((ci / GITLAB_JOB).read_text(encoding="utf-8")), manual)]
    with tempfile.TemporaryDirectory() as folder:
        for name, mode, database in (("cells.json", "cell", cells_db), ("parts.json", "parts", parts_db)):
            document = dump(wine_run, dump_tool, mode, library_dir, database)
            Path(folder, name).write_bytes(document.encode("utf-8") + b"\r\n")
        check_first_run(wine_run, audit_tool, ci, manual, folder, commands)
        Path(folder, "names.db").write_text(NAMES_DB, encoding="utf-8")
        names = dump(wine_run, dump_tool, "cell", library_dir, str(Path(folder, "names.db")))
        Path(folder, "names.json").write_bytes(names.encode("utf-8") + b"\r\n")
        for documents in (("cells.json", "parts.json"), ("names.json",)):
            text = check(wine_run, audit_tool, folder, *documents, status=1)
            findings = json.loads(check(wine_run, audit_tool, folder, "--format", "json", *documents,
                                        status=1))["findings"]
            check_matcher(node, ci / MATCHER, text, findings)


if __name__ == "__main__":
    main(*sys.argv[1:])
