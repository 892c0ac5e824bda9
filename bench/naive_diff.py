#!/usr/bin/env python3
"""What a user writes instead of complib-audit diff: both documents loaded
whole with json.load, the records in a dict by name, compared field by
field, pins, properties and symbols matched by name. The benchmark's yardstick.

Usage: naive_diff.py OLD.json NEW.json
Prints one line per record that differs: "changed NAME", "added NAME" or
"removed NAME", NEW's records first.
"""
import json
import sys


def by_name(items, key):
    return {key(item): item for item in items}


def differs(old, new, lists):
    """True when two records or elements differ in a member or an element."""
    for member in old.keys() | new.keys():
        if member in lists:
            key = lists[member]
            old_items, new_items = by_name(old[member], key), by_name(new[member], key)
            if old_items.keys() != new_items.keys():
                return True
            if any(differs(old_items[name], new_items[name], LISTS.get(member, {})) for name in old_items):
                return True
        elif old.get(member) != new.get(member):
            return True
    return False


def element_name(item):
    return item["name"]["value"]


LISTS = {"symbols": {"pins": element_name}}
RECORD_LISTS = {"pins": element_name, "properties": element_name, "symbols": element_name}


def main(old_path, new_path):
    with open(old_path, encoding="utf-8") as file:
        old = json.load(file)
    with open(new_path, encoding="utf-8") as file:
        new = json.load(file)
    old_records = by_name(old["records"], lambda record: record["name"])
    new_names = set()
    for record in new["records"]:
        new_names.add(record["name"])
        before = old_records.get(record["name"])
        if before is None:
            print("added", record["name"])
        elif differs(before, record, RECORD_LISTS):
            print("changed", record["name"])
    for name in old_records:
        if name not in new_names:
            print("removed", name)


if __name__ == "__main__":
    main(*sys.argv[1:])
