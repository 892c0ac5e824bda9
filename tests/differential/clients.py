"""Real JSON clients reading a complete document: Python's json module, jq,
Node's JSON.parse and, once the schema exists, a validator of it."""

import json
import os
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))
SCHEMA = os.path.join(HERE, "..", "..", "schema", "complib-dump.schema.json")
SYSTEM_PYTHON = "/usr/bin/python3"  # the one with Debian's jsonschema


def _no_duplicate_members(pairs):
    keys = [key for key, _ in pairs]
    if len(set(keys)) != len(keys):
        raise ValueError("duplicate member in %s" % keys)
    return dict(pairs)


def _no_constant(name):
    raise ValueError("not JSON: " + name)


class _LineServer:
    """A helper process that answers one line for each path written to it."""

    def __init__(self, command):
        self.process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        text=True, bufsize=1)

    def ask(self, path):
        self.process.stdin.write(path + "\n")
        self.process.stdin.flush()
        return self.process.stdout.readline().rstrip("\n") or "helper ended"

    def close(self):
        self.process.stdin.close()
        self.process.wait()


class Clients:
    def __init__(self):
        self.node = _LineServer(["node", os.path.join(HERE, "json_parse.js")])
        self.schema = None
        if os.path.exists(SCHEMA):
            self.schema = _LineServer([SYSTEM_PYTHON, os.path.join(HERE, "schema_check.py"),
                                       SCHEMA])

    def close(self):
        self.node.close()
        if self.schema:
            self.schema.close()

    def problems(self, path):
        """What is wrong with the complete document in the file at `path`."""
        with open(path, "rb") as file:
            document = file.read()
        problems = []
        if not document.endswith(b"\r\n") or document.count(b"\n") != 1 \
                or document.count(b"\r") != 1:
            problems.append("the document does not end in exactly one line end")
        if document.startswith(b"\xef\xbb\xbf"):
            problems.append("the document starts with a byte order mark")
        try:
            parsed = json.loads(document.decode("utf-8"), object_pairs_hook=_no_duplicate_members,
                                parse_constant=_no_constant)
            if len(parsed["records"]) != parsed["count"]:
                problems.append("python json: records do not add up to count")
        except (ValueError, KeyError, TypeError) as error:
            problems.append("python json: %s" % error)
        jq = subprocess.run(["jq", "-e", "(.records | length) == .count", path],
                            capture_output=True, text=True)
        if jq.returncode != 0 or jq.stdout.strip() != "true":
            problems.append("jq: %s%s" % (jq.stdout.strip(), jq.stderr.strip()))
        answer = self.node.ask(path)
        if answer != "ok":
            problems.append("node JSON.parse: " + answer)
        if self.schema:
            answer = self.schema.ask(path)
            if answer != "ok":
                problems.append("schema: " + answer)
        return problems
