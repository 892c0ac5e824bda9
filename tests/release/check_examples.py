"""Every example of the manuals runs as written and prints what the page shows.

Usage: check_examples.py SOURCE_DIR WINE_RUN DUMP_TOOL AUDIT_TOOL PIN_TOOL LIBRARY_DIR

An example is a `sh` block of commands, or a `python` block; a `text` block
right after one is exactly what it prints, standard output and standard
error as they come, line ends aside; a block with no `text` block after it
must print nothing and end with 0 or 1. A block whose info string is
`json FILE` is written as FILE for the examples after it. Each page of README.md and docs/ runs
its examples in order, in a fresh folder laid out as the release's, both
archives unpacked: complib-dump.exe (pinned to the stand-ins), complib-audit.exe
and complib-pin.exe, with the kit in standins/. There `complib-dump`,
`complib-audit` and `complib-pin` run those exes under Wine, `wine` is Wine
itself, and jq and Python are the host's. A jq line has one double-quoted
filter and nothing that cmd.exe, PowerShell or a POSIX shell would change.
"""

import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

from tool_runs import code_blocks, wine_environment

PROGRAMS = ("complib-dump", "complib-audit", "complib-pin")


def release_folder(folder, source, wine_run, tools, library_dir):
    """The release's folder in `folder`, and a folder of the programs' commands."""
    for program, tool in zip(PROGRAMS, tools):
        shutil.copy(tool, folder / f"{program}.exe")
    kit = folder / "standins"
    (kit / "examples").mkdir(parents=True)
    for library in ("CellDB40.dll", "PartsDB40.dll"):
        shutil.copy(Path(library_dir, library), kit / library)
    shutil.copy(tools[0], kit / "complib-dump.exe")
    for example in (source / "examples").glob("*.db"):
        shutil.copy(example, kit / "examples" / example.name)
    commands = folder.parent / "commands"
    commands.mkdir()
    for program in PROGRAMS:
        command = commands / program
        command.write_text(f'#!/bin/sh\nexec "{wine_run}" "{folder / program}.exe" "$@"\n')
        command.chmod(0o755)
    return commands


def check_jq_line(line):
    if line.startswith("jq ") and (line.count('"') != 2 or any(c in line for c in "'$`\\%")):
        raise AssertionError(f"not one plain double-quoted filter, the same in every shell:\n{line}")


def run_block(language, text, folder, environment):
    """What the block prints, and the status of each of its commands."""
    if language == "python":
        runs = [[sys.executable, "-c", text]]
    else:
        lines = [line for line in text.splitlines() if line.strip()]
        for line in lines:
            check_jq_line(line)
        runs = [["sh", "-c", line] for line in lines]
    printed, statuses = "", []
    for command in runs:
        run = subprocess.run(command, cwd=folder, env=environment, stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT, timeout=300)
        printed += run.stdout.decode("utf-8").replace("\r\n", "\n")
        statuses.append(run.returncode)
    return printed, statuses


def check_page(page, source, wine_run, tools, library_dir):
    text = page.read_text(encoding="utf-8")
    blocks = code_blocks(text) if "```" in text else []
    examples = 0
    with tempfile.TemporaryDirectory() as scratch:
        folder = Path(scratch, "release")
        folder.mkdir()
        commands = release_folder(folder, source, wine_run, tools, library_dir)
        environment = {**wine_environment(), "PATH": f"{commands}{os.pathsep}{os.environ['PATH']}"}
        for (language, text), following in zip(blocks, blocks[1:] + [("", "")]):
            kind, _, file_name = language.partition(" ")
            if kind == "json" and file_name:
                (folder / file_name).write_text(text, encoding="utf-8")
            if language not in ("sh", "python"):
                continue
            printed, statuses = run_block(language, text, folder, environment)
            examples += 1
            if following[0] == "text":
                if printed != following[1]:
                    raise AssertionError(f"{page.name}: the example\n{text}printed\n{printed}instead of\n{following[1]}")
            elif printed or any(status not in (0, 1) for status in statuses):
                raise AssertionError(f"{page.name}: the example\n{text}ended with {statuses} and printed\n{printed}"
                                     "with no text block of what it prints")
    return examples


def main(source_dir, wine_run, dump_tool, audit_tool, pin_tool, library_dir):
    source = Path(source_dir)
    pages = [source / "README.md", *sorted((source / "docs").glob("*.md"))]
    ran = {page.name: check_page(page, source, wine_run, (dump_tool, audit_tool, pin_tool), library_dir) for page in pages}
    for page in ("README.md", "complib-dump.md", "complib-audit.md"):
        if not ran.get(page):
            raise AssertionError(f"{page} shows no example that runs")
    print("examples run as the pages show them:", ", ".join(f"{page} {count}" for page, count in ran.items()))


if __name__ == "__main__":
    main(*sys.argv[1:])
