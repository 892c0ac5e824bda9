"""The native complib-audit's reports as GitHub reads them: SARIF under the
SARIF multitool's GitHub rules, the text report through the problem matcher.

Usage: check_native_ci.py NODE MATCHER MULTITOOL WINE_RUN DUMP_TOOL LIBRARY_DIR AUDIT_TOOL CELLS_DB PARTS_DB

Dumps the two databases under Wine and checks them with the native build:
documents named by absolute paths, which SARIF gives as file URIs under the
run's working directory, must pass the multitool's validate with GitHub's
rules; a report of more than the 1000 results that GitHub shows must draw
one warning line on standard error, the status unchanged, and the
multitool's GH1004 alone. The problem matcher must read each line of a text
report of a document whose name has ": " as the JSON report's finding.
"""

import json
import subprocess
import sys
import tempfile
from pathlib import Path

from check_ci_files import check_matcher
from check_ci_reports import multitool_errors
from tool_runs import dump

WARNING = (b"complib-audit: warning: the SARIF report has 1001 results, and GitHub code scanning shows the first "
           b"1000 unless the repository's configuration raises its limit\n")


def check(audit_tool, folder, *arguments, report="sarif"):
    return subprocess.run([audit_tool, "check", "--format", report, *arguments], capture_output=True, cwd=folder,
                          timeout=120)


def main(node, matcher, multitool, wine_run, dump_tool, library_dir, audit_tool, cells_db, parts_db):
    with tempfile.TemporaryDirectory() as folder:
        libs = Path(folder, "my libs")
        libs.mkdir()
        many_db = Path(folder, "many.db")
        many_db.write_text("generate cells 1001 0\n", encoding="ascii")
        for path, mode, database in ((libs / "cells \u00e9.json", "cell", cells_db),
                                     (libs / "parts.json", "parts", parts_db),
                                     (Path(folder, "many.json"), "cell", many_db)):
            path.write_bytes(dump(wine_run, dump_tool, mode, library_dir, database).encode("utf-8") + b"\r\n")

        run = check(audit_tool, folder, "--output", "absolute.sarif", str(libs / "cells \u00e9.json"),
                    str(libs / "parts.json"))
        assert run.returncode == 1 and run.stderr == b"", run
        sarif = json.loads(Path(folder, "absolute.sarif").read_text(encoding="utf-8"))
        uris = {result["locations"][0]["physicalLocation"]["artifactLocation"]["uri"]
                for result in sarif["runs"][0]["results"]}
        root = Path(folder).resolve().as_uri() + "/"
        assert uris == {root + "my%20libs/cells%20%C3%A9.json", root + "my%20libs/parts.json"}, uris
        assert sarif["runs"][0]["invocations"] == [{"executionSuccessful": True, "workingDirectory": {"uri": root}}], \
            sarif["runs"][0]["invocations"]
        errors = multitool_errors(multitool, folder, Path(folder, "absolute.sarif"))
        assert not errors, "the multitool's validate found errors:\n" + "\n".join(errors)

        run = check(audit_tool, folder, "--output", "many.sarif", "many.json")
        assert run.returncode == 0 and run.stderr == WARNING, run
        errors = multitool_errors(multitool, folder, Path(folder, "many.sarif"))
        assert [error.split(":")[0] for error in errors] == ["GH1004"], errors

        named = str(libs / "cells \u00e9.json").replace("cells", "a: error: b")
        Path(named).write_bytes((libs / "cells \u00e9.json").read_bytes())
        text = check(audit_tool, folder, named, report="text").stdout.decode("utf-8")
        findings = json.loads(check(audit_tool, folder, named, report="json").stdout)["findings"]
        # The native text report's lines end in LF alone.
        check_matcher(node, matcher, text.replace("\n", "\r\n"), findings)


if __name__ == "__main__":
    main(*sys.argv[1:])
