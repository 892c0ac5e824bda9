"""Hands check_schema_ajv.mjs a schema with the documents it must accept and reject."""

import json
import subprocess
from pathlib import Path

AJV_SCRIPT = Path(__file__).with_name("check_schema_ajv.mjs")


def check_with_ajv(node, node_modules, schema_path, accept, reject, strict=True):
    """accept, reject: lists of [what, JSON text]; fails unless ajv 8 agrees with every one.
    strict=False compiles with ajv's defaults alone, for a schema not ours."""
    try:
        run = subprocess.run([node, AJV_SCRIPT, node_modules, schema_path, *([] if strict else ["defaults"])], text=True,
                             input=json.dumps({"accept": accept, "reject": reject}))
    except OSError as error:
        raise AssertionError(f"cannot run Node.js ({node}): {error}") from error
    if run.returncode != 0:
        raise AssertionError(f"ajv check failed with status {run.returncode}")
