"""Runs complib-dump.exe under Wine, and reads the code blocks of the manuals."""

import functools
import os
import subprocess
from pathlib import Path


@functools.cache
def checkout_wine_prefix():
    """The prefix that scripts/wine-run runs in when none is set."""
    script = Path(__file__).resolve().parents[2] / "scripts" / "wine-prefix"
    return subprocess.run([script], capture_output=True, text=True, check=True).stdout.rstrip("\n")


def wine_environment():
    environment = dict(os.environ)
    if not environment.get("WINEPREFIX"):
        environment["WINEPREFIX"] = checkout_wine_prefix()
    environment.setdefault("WINEDEBUG", "-all")
    return environment


def windows_paths(*paths):
    """The Windows form of each Unix path, as the tool under Wine takes them."""
    converted = subprocess.run(["winepath", "-w", *map(str, paths)], capture_output=True,
                               text=True, check=True, env=wine_environment())
    return converted.stdout.splitlines()


def run_tool(wine_run, tool, mode, library_dir, database, cwd=None):
    """One run of the tool; library_dir and database are given as they are."""
    return subprocess.run([wine_run, str(tool), mode, library_dir, database], capture_output=True,
                          cwd=cwd, env=wine_environment(), timeout=120)


def dump(wine_run, tool, mode, library_dir, database):
    """The document of a run that must succeed, as text without its line end."""
    library_dir, database = windows_paths(library_dir, database)
    run = run_tool(wine_run, tool, mode, library_dir, database)
    if run.returncode != 0 or run.stderr:
        raise AssertionError(f"{mode} {database}: status {run.returncode}, "
                             f"standard error {run.stderr!r}")
    if not run.stdout.endswith(b"}\r\n") or run.stdout.count(b"\n") != 1:
        raise AssertionError(f"{mode} {database}: not one line ended by CR LF")
    return run.stdout[:-2].decode("utf-8")


def code_blocks(markdown, section=None):
    """(info string, text) of each fenced block under the heading `section`
    (of any level, up to the next heading of its level or above), or of the
    whole page."""
    blocks = []
    level = 0 if section is None else None
    fence = None
    for line in markdown.splitlines(keepends=True):
        if fence is not None:
            if line.strip() == "```":
                if level is not None:
                    blocks.append(fence)
                fence = None
            else:
                fence = (fence[0], fence[1] + line)
        elif line.startswith("```"):
            fence = (line[3:].strip(), "")
        elif line.startswith("#") and section is not None:
            marks, _, title = line.partition(" ")
            if level is not None and len(marks) <= level:
                level = None
            if level is None and title.strip() == section and set(marks) == {"#"}:
                level = len(marks)
    if not blocks:
        raise AssertionError(f"no code blocks under '{section}'" if section else "no code blocks")
    return blocks
