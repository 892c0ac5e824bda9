"""The review page's fixture pair: its documents dumped from the stand-in
databases of this folder, and complib-audit's reports of them."""

import subprocess
import sys
from pathlib import Path

from tool_runs import dump, wine_environment

HERE = Path(__file__).resolve().parent

# Each library's OLD and NEW database texts: the base file with the records
# of OLD, or with NEW's lines.
LIBRARIES = {
    "cell": ("page-cells.db", "records 1..8\n", "page-cells-new.db"),
    "parts": ("page-parts.db", "records 1..5\n", "page-parts-new.db"),
}


def write_documents(work, wine_run, tool, library_dir):
    """OLD and NEW of each mode in `work`: {mode: (old path, new path)}."""
    documents = {}
    for mode, (base, old_records, new_lines) in LIBRARIES.items():
        text = (HERE / base).read_text()
        sides = {"old": text + old_records, "new": text + (HERE / new_lines).read_text()}
        paths = []
        for side, database in sides.items():
            db = work / f"{mode}-{side}.db"
            db.write_text(database)
            document = work / f"{mode}-{side}.json"
            document.write_bytes(dump(wine_run, tool, mode, library_dir, db).encode("utf-8") + b"\r\n")
            paths.append(document)
        documents[mode] = tuple(paths)
    # NEW's added cell named with a right-to-left override, which the dump
    # cannot write from code page 1252: a page that showed it raw would
    # show the name as "NEW1abc".
    new_cells = work / "cell-new.json"
    overridden = new_cells.read_text(encoding="utf-8").replace('"name":"NEW1"', '"name":"NEW1\u202ecba"')
    (work / "bidi-new.json").write_text(overridden, encoding="utf-8", newline="")
    return documents


def audit(wine_run, audit_tool, *arguments, cwd):
    """A run of complib-audit in `cwd`, files named relative to it."""
    return subprocess.run([wine_run, str(audit_tool), *map(str, arguments)], capture_output=True, cwd=cwd,
                          env=wine_environment(), timeout=120)


def write_reports(work, wine_run, audit_tool):
    """The JSON report and the page of each pair, and the check page of the
    new documents: {name: path}; the parts page is drawn with its cells."""
    reports = {}
    runs = {
        "cell.json": ["diff", "--format", "json", "cell-old.json", "cell-new.json"],
        "cell.html": ["diff", "--format", "html", "cell-old.json", "cell-new.json"],
        "parts.json": ["diff", "--format", "json", "parts-old.json", "parts-new.json"],
        "parts.html": ["diff", "--format", "html", "--cells", "cell-new.json", "parts-old.json", "parts-new.json"],
        "check.html": ["check", "--format", "html", "cell-new.json", "parts-new.json"],
        "check.json": ["check", "--format", "json", "cell-new.json", "parts-new.json"],
        "bidi.html": ["diff", "--format", "html", "cell-old.json", "bidi-new.json"],
    }
    for name, arguments in runs.items():
        run = audit(wine_run, audit_tool, *arguments, "--output", name, cwd=work)
        if run.returncode not in (0, 1) or run.stderr:
            raise AssertionError(f"{' '.join(arguments)}: status {run.returncode}, {run.stderr!r}")
        reports[name] = work / name
    return reports


if __name__ == "__main__":
    # page_fixture.py WORK WINE_RUN TOOL LIBRARY_DIR AUDIT: writes them all into WORK.
    work, wine_run, tool, library_dir, audit_tool = sys.argv[1:6]
    work = Path(work)
    work.mkdir(parents=True, exist_ok=True)
    write_documents(work, wine_run, tool, library_dir)
    print("\n".join(str(path) for path in write_reports(work, wine_run, audit_tool).values()))
