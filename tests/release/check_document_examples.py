"""The example documents of complib-dump's manual are what the tool writes.

Usage: check_document_examples.py MANUAL WINE_RUN TOOL LIBRARY_DIR CELL_DATABASE PARTS_DATABASE

Each example document under "The document" is, member for member and in
order, the tool's document of the database given for its mode. The manual's
recipes are run with every other example by check_examples.py.
"""

import json
import sys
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


def main(manual_path, wine_run, tool, library_dir, cell_database, parts_database):
    manual = Path(manual_path).read_text(encoding="utf-8")
    dumps = {"cell": dump(wine_run, tool, "cell", library_dir, cell_database),
             "parts": dump(wine_run, tool, "parts", library_dir, parts_database)}
    check_examples(manual, dumps)


if __name__ == "__main__":
    main(*sys.argv[1:])
