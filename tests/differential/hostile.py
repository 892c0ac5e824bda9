"""Hostile command lines: awkward paths, paths that name the wrong thing, and
libraries that cannot be loaded. Each must end with its documented status and
at most one line on standard error, never with a crash or a hang."""

import os
import shutil
import tempfile
from dataclasses import dataclass

import database
import model
from runner import Run, check, keep_failure, windows_path

DATABASES = {
    "cell": b'records 1 2\nGetName 1 0 "R1"\nGetName 2 0 "pad \\xe9"\nGetPins 1 0 [5]\n',
    "parts": b'records 3\nGetPartNumber 3 0 "PN-3"\nGetSymDfnList 3 0 [4 4]\n',
}
# How the caller's text reaches the tool: in the ANSI code page.
PYTHON_CODECS = {1252: "cp1252", 932: "cp932"}
LONG_FOLDER = "/".join("folder%02d-%s" % (i, "x" * 40) for i in range(6))  # about 300 characters


@dataclass
class Hostile:
    """`arguments` are given as the caller's script passes them; in them
    {scratch} is the case's own folder and {standin} the build's stand-in
    folder. `libraries` are folders made in the scratch folder holding copies
    of the stand-in libraries, `files` files holding the mode's database.
    `library` and `readable` say what the library path and the database path
    then hold, for the model."""
    name: str
    arguments: list
    code_page: int = 1252
    libraries: tuple = ()
    files: tuple = ()
    library: str = "verified"
    readable: bool = True
    tool: str = "full"


CASES = [
    Hostile("no arguments", []),
    Hostile("two arguments", ["cell", "{standin}\\full"]),
    Hostile("four arguments", ["cell", "{standin}\\full", "{scratch}\\library.db", "extra"]),
    Hostile("mode word in capitals", ["Cell", "{standin}\\full", "{scratch}\\library.db"]),
    Hostile("mode word prefix", ["part", "{standin}\\full", "{scratch}\\library.db"]),
    Hostile("empty mode word", ["", "{standin}\\full", "{scratch}\\library.db"]),
    Hostile("spaces in both paths",
            ["cell", "{scratch}\\lib folder", "{scratch}\\data base.db"],
            libraries=("lib folder",), files=("data base.db",)),
    Hostile("spaces and a trailing backslash",
            ["parts", "{scratch}\\lib folder\\", "{scratch}\\data base.db"],
            libraries=("lib folder",), files=("data base.db",)),
    Hostile("quotes in the database path", ["cell", "{standin}\\full", '{scratch}\\say "hi".db'],
            files=('say "hi".db',), readable=False),
    Hostile("quotes in the library folder", ["parts", '{scratch}\\lib "q"', "{scratch}\\a.db"],
            libraries=('lib "q"',), files=("a.db",), library="unverified"),
    Hostile("code page 1252 letters in both paths",
            ["cell", "{scratch}\\bibliothèque à", "{scratch}\\données Ü.db"],
            libraries=("bibliothèque à",), files=("données Ü.db",)),
    Hostile("code page 932 letters in both paths, one with a 0x5C trail byte",
            ["parts", "{scratch}\\部品表", "{scratch}\\部品表\\ソフト.db"], code_page=932,
            libraries=("部品表",), files=("部品表/ソフト.db",)),
    # Never taken for a look-alike that the code page has.
    Hostile("letter outside the ANSI code page", ["cell", "{scratch}\\café", "{scratch}\\a.db"],
            code_page=932, libraries=("café",), files=("a.db",)),
    Hostile("fullwidth letter with a look-alike in the ANSI code page",
            ["cell", "{standin}\\full", "{scratch}\\ａ.db"], files=("a.db",)),
    Hostile("fullwidth mode word", ["ｃell", "{standin}\\full", "{scratch}\\a.db"], files=("a.db",)),
    Hostile("library folder that is a file", ["cell", "{scratch}\\a.db", "{scratch}\\a.db"],
            files=("a.db",), library="unverified"),
    Hostile("database path that is a folder", ["parts", "{standin}\\full", "{scratch}"],
            readable=False),
    Hostile("database path that does not exist", ["cell", "{standin}\\full", "{scratch}\\none.db"],
            readable=False),
    # The platform resolves no ANSI path longer than 260 characters, so the
    # library cannot be checked, even where it could be read.
    Hostile("library path longer than 260 characters",
            ["cell", "{scratch}\\" + LONG_FOLDER.replace("/", "\\"), "{scratch}\\a.db"],
            libraries=(LONG_FOLDER,), files=("a.db",), library="unverified"),
    Hostile("library path longer than 260 characters to nothing",
            ["parts", "{scratch}\\" + LONG_FOLDER.replace("/", "\\"), "{scratch}\\a.db"],
            files=("a.db",), library="unverified"),
    Hostile("pinned library that is not a 32-bit Windows library",
            ["cell", "{standin}\\not-a-library", "{scratch}\\a.db"], files=("a.db",),
            library="unloadable", tool="not-a-library"),
]


def _prepare(case, scratch, platform):
    mode = case.arguments[0] if case.arguments and case.arguments[0] in DATABASES else "cell"
    for folder in case.libraries:
        os.makedirs(os.path.join(scratch, folder))
        for library in ("CellDB40.dll", "PartsDB40.dll"):
            shutil.copy(os.path.join(platform.standin, "full", library),
                        os.path.join(scratch, folder))
    for name in case.files:
        with open(os.path.join(scratch, name), "wb") as file:
            file.write(DATABASES[mode])
    return mode


def _ansi(argument, code_page):
    try:
        return argument.encode(PYTHON_CODECS[code_page])
    except UnicodeEncodeError:
        return None


def run_hostile(platform, case, clients, keep=None):
    scratch = tempfile.mkdtemp(prefix="complib-hostile-")
    try:
        run = Run(scratch, [])
        mode = _prepare(case, scratch, platform)
        places = {"scratch": windows_path(scratch), "standin": windows_path(platform.standin)}
        arguments = [argument.format(**places) for argument in case.arguments]
        library = os.path.join(platform.standin, "full", model.MODES[mode.encode()].library_file)
        setting = model.Setting(case.library, platform.exports(library),
                                database.parse(DATABASES[mode]) if case.readable else None, "",
                                platform.code_pages[case.code_page])
        ansi = [_ansi(a, case.code_page) for a in arguments]
        expected = model.expected_run(ansi, setting)
        actual = platform.run_tool(run, platform.tool(case.tool), arguments, case.code_page)
        problems = check(run, expected, actual, clients)
        if actual.err.count(b"\n") > 1:
            problems.append("more than one line on standard error")
        kept = keep_failure(keep, "hostile " + case.name, "database.db", DATABASES[mode],
                            run.command, expected, actual, problems) if problems and keep else None
        return problems, kept
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
