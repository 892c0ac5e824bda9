"""What the README shows is what the tool does.

Usage:
  check_readme.py examples README WINE_RUN TOOL LIBRARY_DIR CELL_DATABASE PARTS_DATABASE
  check_readme.py recipes  README WINE_RUN TOOL LIBRARY_DIR CELL_DATABASE PARTS_DATABASE

examples: each example document under "The document" is, member for member
and in order, the tool's document of the database given for its mode.

recipes: each jq (sh) and Python recipe under "Reading the document", run on
the documents of the databases given, prints exactly the text block that
follows it. PowerShell recipes are not run.
"""

import json
import subprocess
import sys
import tempfile
from pathlib import Path

from tool_runs import code_blocks, dump


def ordered(text):
    """A JSON text as nested lists of members, so that member order counts."""
    return json.loads(text, object_pairs_hook=list)


def check_examples(readme, dumps):
    examples = [text for info, text in code_blocks(readme, "The document") if info == "json"]
    modes = [json.loads(text)["mode"] for text in examples]
    if sorted(modes) != ["cell", "parts"]:
        raise AssertionError(f"want one example per mode, found {modes}")
    for mode, text in zip(modes, examples):
        if ordered(text) != ordered(dumps[mode]):
            raise AssertionError(f"the {mode} example is not the tool's document:\n{dumps[mode]}")
        print(f"the {mode} example is the tool's document")


def run_recipe(language, recipe, folder):
    if language == "sh":
        # Shown as working unchanged in cmd.exe and PowerShell too: one
        # double-quoted argument that none of the three shells changes.
        if recipe.count("\n") != 1 or recipe.count('"') != 2 or any(c in recipe for c in "'$`\\%"):
            raise AssertionError(f"not one line with one plain double-quoted filter:\n{recipe}")
        command = ["sh", "-c", recipe]
    else:
        command = [sys.executable, "-c", recipe]
    run = subprocess.run(command, cwd=folder, capture_output=True, encoding="utf-8", timeout=60)
    if run.returncode != 0:
        raise AssertionError(f"recipe failed ({run.returncode}): {run.stderr}\n{recipe}")
    return run.stdout


def check_recipes(readme, dumps):
    blocks = code_blocks(readme, "Reading the document")
    ran = []
    with tempfile.TemporaryDirectory() as folder:
        for mode, name in (("cell", "cells.json"), ("parts", "parts.json")):
            # As cmd.exe's > saves it: the document and its CR LF.
            Path(folder, name).write_bytes(dumps[mode].encode("utf-8") + b"\r\n")
        for (language, recipe), following in zip(blocks, blocks[1:] + [("", "")]):
            if language not in ("sh", "python"):
                continue
            if following[0] != "text":
                raise AssertionError(f"no text block of what this prints:\n{recipe}")
            printed = run_recipe(language, recipe, folder)
            if printed != following[1]:
                raise AssertionError(f"the recipe printed\n{printed}instead of\n{following[1]}")
            ran.append(language)
    if "sh" not in ran or "python" not in ran:
        raise AssertionError(f"want jq and Python recipes, ran {ran}")
    print(f"{len(ran)} recipes print what the README shows")


def main(what, readme_path, wine_run, tool, library_dir, cell_database, parts_database):
    readme = Path(readme_path).read_text(encoding="utf-8")
    dumps = {"cell": dump(wine_run, tool, "cell", library_dir, cell_database),
             "parts": dump(wine_run, tool, "parts", library_dir, parts_database)}
    {"examples": check_examples, "recipes": check_recipes}[what](readme, dumps)


if __name__ == "__main__":
    main(*sys.argv[1:])
