#!/usr/bin/env python3
"""Differential test of complib-dump: runs the real tool under Wine on
generated stand-in databases, stored cases and hostile command lines, and
compares everything it does with the model. See README.md beside this file."""

import argparse
import multiprocessing
import os
import random
import sys
import time
import traceback

import case_file
import generator
import hostile
import runner
from clients import Clients

_worker = {}


def _start_worker(platform, variants, large, keep):
    _worker.update(platform=platform, variants=variants, large=large, keep=keep,
                   clients=Clients())


def _run_item(item):
    kind, value = item
    platform, clients, keep = _worker["platform"], _worker["clients"], _worker["keep"]
    try:
        if kind == "seed":
            case = generator.generate(value, _worker["variants"], _worker["large"])
            problems, kept = runner.run_case(platform, case, clients, keep)
        elif kind == "file":
            case = case_file.read_case(value)
            problems, kept = runner.run_case(platform, case, clients, keep)
        else:
            case = hostile.CASES[value]
            problems, kept = hostile.run_hostile(platform, case, clients, keep)
    except Exception:  # a fault of the test itself still names its case
        return "%s %s" % (kind, value), ["the test failed: " + traceback.format_exc()], None
    return case.name, problems, kept


def _case_files(paths):
    for path in paths:
        if os.path.isdir(path):
            yield from (os.path.join(path, name) for name in sorted(os.listdir(path))
                        if name.endswith(".db"))
        else:
            yield path


def _items(arguments):
    items = []
    if arguments.seeds:
        first, _, end = arguments.seeds.partition(":")
        items += [("seed", seed) for seed in range(int(first), int(end))]
    if arguments.fresh:
        first = random.SystemRandom().randrange(10**6, 10**12)
        print("fresh seeds: --seeds %d:%d" % (first, first + arguments.fresh), flush=True)
        items += [("seed", seed) for seed in range(first, first + arguments.fresh)]
    items += [("file", path) for path in _case_files(arguments.cases)]
    if arguments.hostile:
        items += [("hostile", index) for index in range(len(hostile.CASES))]
    return items


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--build", required=True, help="the build folder")
    parser.add_argument("--probe", help="code_page_probe.exe (default: in the build's bin)")
    parser.add_argument("--seeds", help="generated cases FIRST:END, END not included")
    parser.add_argument("--fresh", type=int, help="this many generated cases from a random seed")
    parser.add_argument("--cases", nargs="*", default=[], help="case files, or folders of them")
    parser.add_argument("--hostile", action="store_true", help="the hostile command lines")
    parser.add_argument("--small", action="store_true",
                        help="generate no case that writes a document of megabytes")
    parser.add_argument("--jobs", type=int, default=os.cpu_count())
    parser.add_argument("--keep", help="folder that receives each failing case's files")
    arguments = parser.parse_args()

    items = _items(arguments)
    if not items:
        parser.error("nothing to run")
    started = time.monotonic()
    platform = runner.Platform(arguments.build, arguments.probe or
                               os.path.join(arguments.build, "bin", "code_page_probe.exe"))
    failed = 0
    with multiprocessing.Pool(arguments.jobs, _start_worker,
                              (platform, platform.variants(), not arguments.small,
                               arguments.keep)) as pool:
        for name, problems, kept in pool.imap_unordered(_run_item, items):
            if problems:
                failed += 1
                print("FAILED %s%s\n  %s" % (name, " (kept in %s)" % kept if kept else "",
                                             "\n  ".join(problems)), flush=True)
    print("%d passed, %d failed (%.0f s)" % (len(items) - failed, failed,
                                               time.monotonic() - started))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
