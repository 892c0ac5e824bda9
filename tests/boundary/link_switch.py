#!/usr/bin/env python3
"""A folder link switched to another build while the tool checks the library.

The tool is pinned to a padded library, so that its digest takes a while, in
folder a/; b/ holds another build that writes a line into the trace when it
is loaded. The library folder is given as `current`, a link to a/, and once
the tool has the library open but has not yet mapped it, `current` is
switched to b/. The run must then load the file it checked, or refuse with
65: never end with 0 on the other build, nor run it."""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
WINE_RUN = os.path.join(HERE, "..", "..", "scripts", "wine-run")
PADDING = 96 << 20
ATTEMPTS = 3
DATABASE = b'records 1\nGetName 1 0 "R1"\n'
UNVERIFIED = b"Unverified DLL ABI: SHA256 does not match the validated EE7.9.5 library.\r\n"


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def wine(command, scratch, **streams):
    env = dict(os.environ, LC_ALL="en_US.UTF-8",
               STANDIN_TRACE=windows_path(os.path.join(scratch, "trace.txt")))
    env.pop("STANDIN_DBPTR", None)
    return subprocess.Popen([WINE_RUN, *command], env=env, stdin=subprocess.DEVNULL, **streams)


def processes_with(path, where):
    """The processes that have `path` open (where="fd") or mapped ("maps")."""
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            if where == "fd":
                folder = "/proc/%s/fd" % pid
                if any(os.readlink(os.path.join(folder, fd)) == path for fd in os.listdir(folder)):
                    found.append(pid)
            else:
                with open("/proc/%s/maps" % pid) as maps:
                    if path in maps.read():
                        found.append(pid)
        except OSError:
            continue
    return found


def run_tool(tool, scratch, library_folder, on_open=None):
    """Runs the tool on the database; on_open() is called once the library
    file is open in some process, before the run ends."""
    database = os.path.join(scratch, "library.db")
    with open(database, "wb") as file:
        file.write(DATABASE)
    trace = os.path.join(scratch, "trace.txt")
    if os.path.exists(trace):
        os.remove(trace)
    with open(os.path.join(scratch, "out"), "wb") as out, \
            open(os.path.join(scratch, "err"), "wb") as err:
        process = wine([windows_path(tool), "cell", windows_path(library_folder),
                        windows_path(database)], scratch, stdout=out, stderr=err)
        result = on_open(process) if on_open else None
        status = process.wait(timeout=300)
    read = lambda name: open(os.path.join(scratch, name), "rb").read() if os.path.exists(
        os.path.join(scratch, name)) else b""
    return status, read("out"), read("err"), read("trace.txt"), result


def announced_load(trace):
    return any(line.startswith(b"load ") for line in trace.splitlines())


def switch_when_open(library, current, target):
    def switch(process):
        while process.poll() is None:
            if processes_with(library, "fd"):
                in_time = not processes_with(library, "maps")
                link = current + ".new"
                os.symlink(target, link)
                os.replace(link, current)
                return in_time
            time.sleep(0.001)
        return False
    return switch


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    options = parser.parse_args()
    standin = os.path.join(options.build, "standin")
    scratch = tempfile.mkdtemp(prefix="complib-link-switch-")
    try:
        pinned, other = os.path.join(scratch, "a"), os.path.join(scratch, "b")
        os.makedirs(pinned)
        os.makedirs(other)
        library = os.path.join(pinned, "CellDB40.dll")
        shutil.copy(os.path.join(standin, "full", "CellDB40.dll"), library)
        with open(library, "ab") as file:
            file.truncate(os.path.getsize(library) + PADDING)
        shutil.copy(os.path.join(standin, "full", "PartsDB40.dll"), pinned)
        shutil.copy(os.path.join(standin, "cell-announcing-load", "CellDB40.dll"), other)

        tool = os.path.join(scratch, "tool", "complib-dump.exe")
        os.makedirs(os.path.dirname(tool))
        pin = wine([os.path.join(options.build, "bin", "complib-pin.exe"), "pin",
                    windows_path(pinned), os.path.join(options.build, "bin", "complib-dump.exe"),
                    windows_path(tool)], scratch, stdout=subprocess.DEVNULL)
        if pin.wait(timeout=300) != 0:
            print("FAIL complib-pin could not pin the tool to the padded library")
            return 1

        current = os.path.join(scratch, "current")
        os.symlink("a", current)
        expected = run_tool(tool, scratch, current)
        if expected[0] != 0 or announced_load(expected[3]):
            print("FAIL the run without a switch: status %d, err %r, trace %r" % (expected[0], expected[2], expected[3]))
            return 1

        for attempt in range(1, ATTEMPTS + 1):
            os.remove(current)
            os.symlink("a", current)
            status, out, err, trace, in_time = run_tool(
                tool, scratch, current, switch_when_open(os.path.realpath(library), current, "b"))
            if not in_time:
                print("attempt %d: the switch came after the load; again" % attempt)
                continue
            problems = []
            if announced_load(trace):
                problems.append("the other build ran: %r" % trace)
            if status == 0:
                if out != expected[1]:
                    problems.append("status 0 with another document: %r" % out[:200])
            elif status == 65:
                if out or err != UNVERIFIED:
                    problems.append("65 with out %r, err %r" % (out[:200], err))
            else:
                problems.append("status %d, err %r" % (status, err))
            for problem in problems:
                print("FAIL " + problem)
            if not problems:
                print("ok: switched while the library was checked; status %d" % status)
            return 1 if problems else 0
        print("FAIL the switch never came before the load in %d attempts" % ATTEMPTS)
        return 1
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
