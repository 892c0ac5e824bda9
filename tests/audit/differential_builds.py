"""The Windows build of complib-audit (under Wine) and the native one on the
same random document pairs: every command, every format either build
offers, the same statuses, the same standard error and the same report
bytes, but for the line ends of the text format and of standard error.

The documents are dumped by the Windows build's tool from random stand-in
databases: a random library, and a second made of it by random edits."""

import argparse
import concurrent.futures
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

NAME_PIECES = ["C", "R0603", "U", "x", " ", "/", " #2", "\\\"", "\\\\", "\\t", "\\xe9", "\u00e4", "\u65e7", "pin"]


def text(rng, pieces=NAME_PIECES):
    return "".join(rng.choice(pieces) for _ in range(rng.randint(0, 3)))


def coordinate(rng):
    """Mostly on a grid; now and then one that spans 73 or 146 units with
    another, whose scale to the page's 300 px is inexact in floating point."""
    return rng.randint(-3, 3) * 25 if rng.random() < 0.8 else rng.choice([-73, 73, 146])


def random_cells(rng):
    cells = []
    for cell in range(1, rng.randint(0, 8) + 1):
        pins = [{"name": rng.choice(["1", "2", "A", ""]) if rng.random() < 0.2 else str(pin),
                 "pad": rng.choice(["PAD", "OVAL", ""]), "x": coordinate(rng), "y": coordinate(rng),
                 "rotation": rng.choice([0, 90, 180])} for pin in range(1, rng.randint(0, 4) + 1)]
        cells.append({"id": cell, "name": rng.choice(["C%d" % cell, text(rng)]), "description": text(rng), "pins": pins})
    return cells


def random_parts(rng, cells):
    names = [cell["name"] for cell in cells] + ["MISSING"]
    parts = []
    for part in range(1, rng.randint(0, 8) + 1):
        symbols = [[{"name": rng.choice(["A", "B", "C", "1"]), "ordinal": rng.randint(0, 4)}
                    for _ in range(rng.randint(0, 3))] for _ in range(rng.randint(0, 2))]
        parts.append({"id": part, "number": rng.choice(["P%d" % part, text(rng)]), "name": text(rng),
                      "top": rng.choice(names), "bottom": rng.choice(names + [""]),
                      "properties": [rng.choice(["Value", "Tolerance", text(rng)]) for _ in range(rng.randint(0, 3))],
                      "symbols": symbols})
    return parts


def edited(rng, records):
    """A later release: records dropped, renumbered, renamed and changed."""
    records = [dict(record) for record in records if rng.random() > 0.15]
    for record in records:
        if rng.random() < 0.2:
            record["id"] += 50
        if rng.random() < 0.15:
            key = "name" if "name" in record and "pins" in record else "number"
            record[key] = text(rng)
        if "pins" in record and record["pins"] and rng.random() < 0.4:
            pins = [dict(pin) for pin in record["pins"]]
            rng.choice(pins)["x"] += 25
            record["pins"] = pins
        if "properties" in record and rng.random() < 0.3:
            record["properties"] = record["properties"][::-1]
    if rng.random() < 0.5 and records:
        extra = dict(rng.choice(records))
        extra["id"] += 100
        records.append(extra)
    return records


def cell_database(cells):
    lines = []
    for cell in cells:
        n = cell["id"]
        pin_ids = [n * 10 + k for k in range(1, len(cell["pins"]) + 1)]
        lines += ["records %d" % n, 'GetName %d 0 "%s"' % (n, cell["name"]),
                  'GetDescription %d 0 "%s"' % (n, cell["description"]),
                  "GetPins %d 0 [%s]" % (n, " ".join(map(str, pin_ids)))]
        for p, pin in zip(pin_ids, cell["pins"]):
            lines += ['GetPinName %d 0 "%s"' % (p, pin["name"]), 'GetPinPadstackName %d 0 "%s"' % (p, pin["pad"]),
                      "GetPinLocation %d 0 %d %d" % (p, pin["x"], pin["y"]),
                      "GetPinRotation %d 0 %d" % (p, pin["rotation"])]
    return "\n".join(lines) + "\n"


def parts_database(parts):
    lines = []
    for part in parts:
        n = part["id"]
        properties = [n * 10 + k for k in range(1, len(part["properties"]) + 1)]
        symbols = [n * 10 + k for k in range(1, len(part["symbols"]) + 1)]
        lines += ["records %d" % n, 'GetPartNumber %d 0 "%s"' % (n, part["number"]),
                  'GetPartName %d 0 "%s"' % (n, part["name"]), 'GetPartLabel %d 0 "U"' % n,
                  'GetTopCellName %d 0 "%s"' % (n, part["top"]), 'GetBottomCellName %d 0 "%s"' % (n, part["bottom"]),
                  "GetPartProperties %d 0 [%s]" % (n, " ".join(map(str, properties))),
                  "GetSymDfnList %d 0 [%s]" % (n, " ".join(map(str, symbols)))]
        for q, name in zip(properties, part["properties"]):
            lines += ["GetProperty %d 0 %d %d" % (q, q, q), 'GetPrpName %d 0 "%s"' % (q, name),
                      'GetValueText %d 0 "v%d"' % (q, q % 3)]
        for s, pins in zip(symbols, part["symbols"]):
            pin_ids = [s * 10 + k for k in range(1, len(pins) + 1)]
            lines += ['GetSymDfnName %d 0 "SYM"' % s, "GetSymPinList %d 0 [%s]" % (s, " ".join(map(str, pin_ids)))]
            for t, pin in zip(pin_ids, pins):
                lines += ['GetSymPinName %d 0 "%s"' % (t, pin["name"]), "GetSymPinOrdinal %d 0 %d" % (t, pin["ordinal"])]
    return "\n".join(lines) + "\n"


class Builds:
    def __init__(self, arguments):
        self.wine_run = os.path.abspath(arguments.wine_run)
        self.windows = os.path.abspath(os.path.join(arguments.windows_build, "bin", "complib-audit.exe"))
        self.native = os.path.abspath(arguments.native)
        self.standins = os.path.abspath(os.path.join(arguments.windows_build, "standin", "full"))

    def dump(self, folder, name, mode, database):
        with open(os.path.join(folder, name + ".db"), "w", encoding="utf-8") as file:
            file.write(database)
        run = subprocess.run([self.wine_run, os.path.join(self.standins, "complib-dump.exe"), mode, self.standins,
                              name + ".db"], cwd=folder, capture_output=True)
        with open(os.path.join(folder, name), "wb") as file:
            file.write(run.stdout)

    def run(self, build, folder, arguments, stdin=None, piped=False):
        """Standard input is the file `stdin` names, or with `piped` a pipe
        that carries its bytes."""
        program = [self.wine_run, self.windows] if build == "windows" else [self.native]
        with open(os.path.join(folder, stdin), "rb") if stdin else open(os.devnull, "rb") as source:
            if piped:
                run = subprocess.run(program + arguments, cwd=folder, input=source.read(), capture_output=True)
            else:
                run = subprocess.run(program + arguments, cwd=folder, stdin=source, capture_output=True)
        return run.returncode, run.stdout, run.stderr

    def formats(self):
        """Each command's formats, as each build's usage line lists them."""
        found = {}
        for build in ("windows", "native"):
            _, _, err = self.run(build, tempfile.gettempdir(), [])
            usage = err.decode("utf-8", "replace").split("usage: complib-audit ", 1)[-1]
            found[build] = {}
            for syntax in usage.split(" | "):
                listed = re.search(r"--format ([a-z|]+)", syntax)
                if listed:
                    found[build][syntax.split(" ", 1)[0]] = listed.group(1)
        if found["windows"] != found["native"] or set(found["native"]) != {"diff", "check"}:
            raise SystemExit("the builds' usage lines differ or name no formats: %r" % found)
        return {command: formats.split("|") for command, formats in found["native"].items()}


def runs_of(formats, rng):
    """The runs of one pair: the two documents of each mode are old.json and
    new.json, cells.json and parts.json."""
    runs = []
    for mode in ("cell", "parts"):
        for form in formats["diff"]:
            runs.append((form, ["diff", "--format", form, mode + "-old.json", mode + "-new.json"], None))
        runs.append(("text", ["diff", "-", mode + "-new.json"], mode + "-old.json"))
        runs.append(("text", ["diff", mode + "-old.json", "-"], mode + "-new.json"))
    for form in formats["check"]:
        runs.append((form, ["check", "--format", form, "cell-new.json", "parts-new.json"], None))
        runs.append((form, ["check", "--format", form, rng.choice(["cell-old.json", "parts-old.json"])], None))
    runs.append(("text", ["check", "--baseline", "baseline.json", "cell-new.json", "parts-new.json"], None))
    runs.append(("text", ["check", "cell-new.json", "-"], "parts-old.json"))
    runs.append(("text", ["diff", "cut.json", "cell-new.json"], None))
    return runs


def normalised(form, data):
    return data.replace(b"\r\n", b"\n") if form == "text" else data


def check_pair(builds, formats, seed, keep):
    rng = random.Random(seed)
    folder = tempfile.mkdtemp(prefix="complib-differential-")
    failures = []
    try:
        cells = random_cells(rng)
        parts = random_parts(rng, cells)
        builds.dump(folder, "cell-old.json", "cell", cell_database(cells))
        builds.dump(folder, "cell-new.json", "cell", cell_database(edited(rng, cells)))
        builds.dump(folder, "parts-old.json", "parts", parts_database(parts))
        builds.dump(folder, "parts-new.json", "parts", parts_database(edited(rng, parts)))
        with open(os.path.join(folder, "cell-old.json"), "rb") as whole:
            document = whole.read()
        with open(os.path.join(folder, "cut.json"), "wb") as cut:
            cut.write(document[:rng.randint(0, max(0, len(document) - 1))])
        builds.run("windows", folder, ["check", "--format", "json", "--output", "baseline.json", "cell-old.json",
                                       "parts-old.json"])
        for form, arguments, stdin in runs_of(formats, rng):
            outcomes = {}
            for build in ("windows", "native"):
                report = os.path.join(folder, "report.out")
                status, out, err = builds.run(build, folder, arguments + ["--output", "report.out"], stdin)
                written = None
                if os.path.exists(report):
                    with open(report, "rb") as file:
                        written = normalised(form, file.read())
                    os.remove(report)
                piped = builds.run(build, folder, arguments, stdin, piped=True)
                outcomes[build] = (status, written, out, normalised("text", err),
                                   piped[0], normalised(form, piped[1]), normalised("text", piped[2]))
            if outcomes["windows"] != outcomes["native"]:
                failures.append("seed %d: %s%s: %r against %r" % (
                    seed, " ".join(arguments), " < " + stdin if stdin else "", outcomes["windows"], outcomes["native"]))
    finally:
        if failures and keep:
            shutil.copytree(folder, os.path.join(keep, "seed-%d" % seed), dirs_exist_ok=True)
        shutil.rmtree(folder, ignore_errors=True)
    return failures


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--windows-build", required=True)
    parser.add_argument("--native", required=True)
    parser.add_argument("--wine-run", required=True)
    parser.add_argument("--seeds", default="1:41", help="FIRST:END, END not included")
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--keep", help="a folder for the documents of each failing pair")
    arguments = parser.parse_args()
    for program in (os.path.join(arguments.windows_build, "bin", "complib-audit.exe"), arguments.native):
        if not os.path.exists(program):
            raise SystemExit("%s is missing: build the windows-x86 and linux-x86_64 presets first" % program)
    builds = Builds(arguments)
    formats = builds.formats()
    first, end = map(int, arguments.seeds.split(":"))
    with concurrent.futures.ThreadPoolExecutor(arguments.jobs) as pool:
        results = list(pool.map(lambda seed: check_pair(builds, formats, seed, arguments.keep), range(first, end)))
    failures = [failure for result in results for failure in result]
    for failure in failures:
        print(failure)
    print("%d pairs, %d differences; formats %s" % (end - first, len(failures), formats))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
