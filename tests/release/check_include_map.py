#!/usr/bin/env python3
"""The map of src/ in docs/building.md is the rule of includes: each folder's
files include from the folder itself and the folders its row names alone, each
of them further down the map but where the row names the files that alone may,
and every folder of src/ that holds code has a row.

check_include_map.py SOURCE_DIR
"""
import re
import sys
from pathlib import Path

ROW = re.compile(r"^\| `src/([\w/]+)/` \|.*\| (.+) \|$")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([\w]+(?:/[\w]+)*)/[\w.]+"', re.M)


NAMED = re.compile(r"`([\w/]+)/`(?: \(([^)]*) alone[^)]*\))?")


def rows(building):
    """{folder: {folder it may include from: the files that alone may, or None for all}}
    from the map's table, where "`system/` (`a.cpp` alone)" names the files."""
    allowed = {}
    for line in building.read_text(encoding="utf-8").splitlines():
        match = ROW.match(line)
        if match:
            allowed[match.group(1)] = {
                named: set(re.findall(r"`([\w.]+)`", files)) if files else None
                for named, files in NAMED.findall(match.group(2))
            }
    return allowed


def owner(relative, folders):
    """The row a file of src/ falls under: its longest folder that has one."""
    parts = relative.parent.parts
    for cut in range(len(parts), 0, -1):
        folder = "/".join(parts[:cut])
        if folder in folders:
            return folder
    return None


def problems(source):
    src = source / "src"
    allowed = rows(source / "docs" / "building.md")
    order = list(allowed)
    found = [f"the row of src/{folder}/ names {named}/, which is not further down the map"
             for folder in order for named, files in allowed[folder].items()
             if not files and (named not in order or order.index(named) <= order.index(folder))]
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        relative = path.relative_to(src)
        folder = owner(relative, allowed)
        if folder is None:
            found.append(f"src/{relative}: its folder has no row in the map of src/")
            continue
        for included in INCLUDE.findall(path.read_text(encoding="utf-8", errors="replace")):
            target = owner(Path(included, "x"), allowed)
            if target is None or target == folder:
                continue
            if target in allowed[folder] and allowed[folder][target] in (None, set()) or \
                    path.name in (allowed[folder].get(target) or ()):
                continue
            found.append(f"src/{relative}: includes {included}/, which the row of src/{folder}/ does not name")
    return found


def main(source):
    found = problems(Path(source))
    for problem in found:
        print(problem)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
