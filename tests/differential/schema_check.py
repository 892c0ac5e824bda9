"""Reads document paths, one a line, and answers each with "ok" or the first
reason why the document does not match the schema given as the argument.
Runs under the system's Python, which has the jsonschema package."""

import json
import sys

import jsonschema

with open(sys.argv[1], encoding="utf-8") as file:
    schema = json.load(file)
validator_class = jsonschema.validators.validator_for(schema)
validator_class.check_schema(schema)
validator = validator_class(schema)

for line in sys.stdin:
    with open(line.rstrip("\n"), "rb") as file:
        document = json.loads(file.read())
    error = jsonschema.exceptions.best_match(validator.iter_errors(document))
    answer = "ok" if error is None else "%s at %s" % (error.message, list(error.absolute_path))
    print(answer.replace("\n", " ")[:500], flush=True)
