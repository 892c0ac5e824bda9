"""ajv 8, the validator JavaScript callers use, takes the schema as it stands.

Usage: check_schema_ajv.py NODE NODE_MODULES SCHEMA MANUAL WINE_RUN TOOL LIBRARY_DIR MODE:DATABASE...

Hands check_schema_ajv.mjs the documents the tool writes for each database and
the manual's examples to accept, and the wrong documents check_schema_rejects.py
makes of those examples to reject. It compiles the schema with ajv in strict
mode and with ajv's defaults, and fails on any warning ajv logs.
"""

import json
import sys

from ajv_check import check_with_ajv
from check_schema_rejects import manual_examples, wrong_documents
from tool_runs import dump


def main(node, node_modules, schema, manual, wine_run, tool, library_dir, *runs):
    examples = manual_examples(manual)
    accept = [[f"{mode} {database}", dump(wine_run, tool, mode, library_dir, database)]
              for mode, database in (run.split(":", 1) for run in runs)]
    accept += [[f"the manual's {mode} example", json.dumps(example)]
               for mode, example in examples.items()]
    reject = [[what, json.dumps(wrong)] for what, wrong in wrong_documents(examples)]

    check_with_ajv(node, node_modules, schema, accept, reject)


if __name__ == "__main__":
    main(*sys.argv[1:])
