"""The native complib-audit's SARIF reports under the SARIF multitool's GitHub rules.

Usage: check_native_sarif.py MULTITOOL WINE_RUN DUMP_TOOL LIBRARY_DIR AUDIT_TOOL CELLS_DB PARTS_DB

Dumps the two databases under Wine and checks them with the native build:
documents named by absolute paths, which SARIF gives as file URIs under the
run's working directory, must pass the multitool's validate with GitHub's
rules; a report of more than the 1000 results that GitHub shows must draw
one warning line on standard error, the status unchanged, and the
multitool's GH1004 alone.
"""

import json
import subprocess
import sys
import tempfile
from pathlib import Path

from check_ci_reports import multitool_errors
from tool_runs import dump

WARNING = (b"complib-audit: warning: the SARIF report has 1001 results, and GitHub code scanning shows the first "
           b"1000 unless the repository's configuration raises its limit\n")


def check(audit_tool, folder, *arguments):
    return subprocess.run([audit_tool, "check", "--format", "sarif", *arguments], capture_output=True, cwd=folder,
                          timeout=120)


def main(multitool, wine_run, dump_tool, library_dir, audit_tool, cells_db, parts_db):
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
        errors = multitool_errors(multitool, folder, Path(folder, "absolute.sarif"))
        assert not errors, "the multitool's validate found errors:\n" + "\n".join(errors)

        run = check(audit_tool, folder, "--output", "many.sarif", "many.json")
        assert run.returncode == 0 and run.stderr == WARNING, run
        errors = multitool_errors(multitool, folder, Path(folder, "many.sarif"))
        assert [error.split(":")[0] for error in errors] == ["GH1004"], errors


if __name__ == "__main__":
    main(*sys.argv[1:])
