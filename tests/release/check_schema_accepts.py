"""The schema accepts every complete document the tool writes.

Usage: check_schema_accepts.py SCHEMA WINE_RUN TOOL LIBRARY_DIR MODE:DATABASE...

Dumps each database with the tool, validates the document, and checks that the
documents together reach the edges the schema has to allow, so that a fixture
losing its odd values cannot leave the check without teeth.
"""

import json
import sys

import jsonschema

from tool_runs import dump

INT32_MIN, INT32_MAX = -2**31, 2**31 - 1


def features(value):
    """The kinds of edge values found anywhere in a document."""
    found = set()
    if isinstance(value, dict):
        if value.keys() == {"hr", "value"}:
            found.add("a failed text" if value["value"] is None else
                      "an empty text" if value["value"] == "" else "a text")
        if value.get("xy_raw", 0) is None:
            found.add("no location")
        if value.get("records") == []:
            found.add("no records")
        for member in value.values():
            found |= features(member)
    elif isinstance(value, list):
        for element in value:
            found |= features(element)
    elif isinstance(value, str):
        if any(ord(c) > 127 for c in value):
            found.add("a non-ASCII text")
        if any(ord(c) < 32 for c in value):
            found.add("a control character")
    elif isinstance(value, int):
        if value == INT32_MIN:
            found.add("the smallest 32-bit integer")
        if value == INT32_MAX:
            found.add("the largest 32-bit integer")
    return found


def main(schema_path, wine_run, tool, library_dir, *runs):
    with open(schema_path, encoding="utf-8") as file:
        schema = json.load(file)
    jsonschema.Draft202012Validator.check_schema(schema)
    validator = jsonschema.Draft202012Validator(schema)

    found = set()
    for run in runs:
        mode, database = run.split(":", 1)
        document = json.loads(dump(wine_run, tool, mode, library_dir, database))
        errors = [f"{'/'.join(map(str, e.absolute_path))}: {e.message}"
                  for e in validator.iter_errors(document)]
        if errors:
            raise AssertionError(f"{mode} {database} rejected:\n  " + "\n  ".join(errors))
        if document["count"] != len(document["records"]):
            raise AssertionError(f"{mode} {database}: count is not the number of records")
        found |= features(document)
        print(f"accepted: {mode} {database}, {document['count']} records")

    wanted = {"a failed text", "an empty text", "a text", "no location", "no records",
              "a non-ASCII text", "a control character",
              "the smallest 32-bit integer", "the largest 32-bit integer"}
    if wanted - found:
        raise AssertionError(f"no document has {sorted(wanted - found)}")


if __name__ == "__main__":
    main(*sys.argv[1:])
