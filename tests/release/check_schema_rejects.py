"""The schema rejects documents that break one of its rules.

Usage: check_schema_rejects.py SCHEMA MANUAL

Starts from the manual's example documents, one per mode (whose being the
tool's own output is checked elsewhere), makes sure the schema accepts them,
then breaks one rule at a time and expects each wrong document rejected.
"""

import copy
import json
import sys

import jsonschema

from tool_runs import code_blocks

DELETE = object()
CELL_RECORD = object()
PART_RECORD = object()

CELL = ["records", 0]
PIN = CELL + ["pins", 0]
FAILED_PIN = CELL + ["pins", 1]
PART = ["records", 0]
PROPERTY = PART + ["properties", 0]
FAILED_PROPERTY = PART + ["properties", 1]
SYMBOL = PART + ["symbols", 0]
SYMBOL_PIN = SYMBOL + ["pins", 0]

# (what is wrong, the mode of the document changed, path, new value or DELETE;
# CELL_RECORD and PART_RECORD stand for the other example's record)
WRONG = [
    ("an unknown mode", "cell", ["mode"], "cells"),
    ("no mode", "cell", ["mode"], DELETE),
    ("a cell document called parts", "cell", ["mode"], "parts"),
    ("a parts document called cell", "parts", ["mode"], "cell"),
    ("an unknown top member", "cell", ["version"], "1"),
    ("an unknown record member", "cell", CELL + ["kind"], "cell"),
    ("an unknown pin member", "cell", PIN + ["xy"], [0, 0]),
    ("an unknown getter member", "cell", CELL + ["description", "text"], "x"),
    ("an unknown property member", "parts", PROPERTY + ["unit"], "ohm"),
    ("an unknown symbol member", "parts", SYMBOL + ["kind"], "body"),
    ("an unknown symbol pin member", "parts", SYMBOL_PIN + ["number"], 1),
    ("base unit members in parts mode", "parts", ["base_unit_hr"], 0),
    ("no base unit code in cell mode", "cell", ["base_unit_code"], DELETE),
    ("a null base unit result", "cell", ["base_unit_hr"], None),
    ("a part in a cell document", "cell", CELL, PART_RECORD),
    ("a cell in a parts document", "parts", PART, CELL_RECORD),
    ("no pins", "cell", CELL + ["pins"], DELETE),
    ("pins as an object", "cell", CELL + ["pins"], {}),
    ("no symbols", "parts", PART + ["symbols"], DELETE),
    ("no symbol pins", "parts", SYMBOL + ["pins"], DELETE),
    ("no value id", "parts", PROPERTY + ["value_id"], DELETE),
    ("a getter without value", "cell", CELL + ["description", "value"], DELETE),
    ("a getter without result", "cell", CELL + ["description", "hr"], DELETE),
    ("a text beside a negative result", "cell", FAILED_PIN + ["padstack", "value"], "RECT90X95"),
    ("a value text beside a negative result", "parts", FAILED_PROPERTY + ["text", "value"], "5%"),
    ("null beside a zero result", "cell", PIN + ["padstack", "value"], None),
    ("null beside a zero result in a property", "parts", PROPERTY + ["text", "value"], None),
    ("a getter member as a plain string", "parts", PART + ["part_label"], "R"),
    ("a number as text", "cell", PIN + ["name", "value"], 1),
    ("a null record name", "cell", CELL + ["name"], None),
    ("a result above 32 bits", "cell", CELL + ["description", "hr"], 2**31),
    ("a result below 32 bits", "cell", FAILED_PIN + ["location_hr"], -2**31 - 1),
    ("a result as text", "cell", PIN + ["rotation_hr"], "0"),
    ("an id as text", "cell", CELL + ["id"], "12"),
    ("a fractional id", "cell", PIN + ["id"], 1.5),
    ("a boolean id", "cell", PIN + ["id"], True),
    ("an id above 32 bits", "parts", SYMBOL_PIN + ["id"], 2**31),
    ("a registry id above 32 bits", "parts", PROPERTY + ["registry_id"], 2**31),
    ("an ordinal below 32 bits", "parts", SYMBOL_PIN + ["ordinal"], -2**31 - 1),
    ("a null ordinal result", "parts", SYMBOL_PIN + ["ordinal_hr"], None),
    ("a fractional rotation", "cell", PIN + ["rotation_raw"], 90.5),
    ("a location of three numbers", "cell", PIN + ["xy_raw"], [-775, 0, 0]),
    ("a location of one number", "cell", PIN + ["xy_raw"], [-775]),
    ("an empty location", "cell", PIN + ["xy_raw"], []),
    ("a location with text", "cell", PIN + ["xy_raw"], [-775, "0"]),
    ("a location above 32 bits", "cell", PIN + ["xy_raw"], [2**31, 0]),
    ("a location as an object", "cell", PIN + ["xy_raw"], {"x": -775, "y": 0}),
    ("a negative count", "cell", ["count"], -1),
    ("a count above the record limit", "parts", ["count"], 100001),
    ("a count as text", "parts", ["count"], "1"),
]


def changed(document, path, value):
    wrong = copy.deepcopy(document)
    parent = wrong
    for step in path[:-1]:
        parent = parent[step]
    if value is DELETE:
        del parent[path[-1]]
    else:
        parent[path[-1]] = value
    return wrong


def manual_examples(manual_path):
    """The manual's example documents, by mode."""
    with open(manual_path, encoding="utf-8") as file:
        examples = [json.loads(text) for info, text in code_blocks(file.read(), "The document")
                    if info == "json"]
    documents = {example["mode"]: example for example in examples}
    if sorted(documents) != ["cell", "parts"]:
        raise AssertionError("the manual needs one example document per mode")
    return documents


def wrong_documents(examples):
    """(what is wrong, the wrong document) for each entry of WRONG."""
    records = {CELL_RECORD: examples["cell"]["records"][0],
               PART_RECORD: examples["parts"]["records"][0]}
    for what, mode, path, value in WRONG:
        value = records[value] if value in (CELL_RECORD, PART_RECORD) else value
        yield what, changed(examples[mode], path, value)


def main(schema_path, manual_path):
    with open(schema_path, encoding="utf-8") as file:
        validator = jsonschema.Draft202012Validator(json.load(file))
    documents = manual_examples(manual_path)
    for mode, document in documents.items():
        errors = [error.message for error in validator.iter_errors(document)]
        if errors:
            raise AssertionError(f"the {mode} example is rejected: {errors}")

    accepted = [what for what, wrong in wrong_documents(documents) if validator.is_valid(wrong)]
    if accepted:
        raise AssertionError("accepted wrong documents: " + "; ".join(accepted))
    print(f"rejected all {len(WRONG)} wrong documents")


if __name__ == "__main__":
    main(*sys.argv[1:])
