"""Runs the real tool under Wine against the stand-ins and holds what it did
against the model: standard output, standard error, exit status and the
stand-ins' trace, then hands complete documents to the real clients."""

import os
import shutil
import subprocess
import tempfile
from dataclasses import dataclass

import database
import model
from case_file import case_text
from code_page import CodePage
from pe_exports import export_names

HERE = os.path.dirname(os.path.abspath(__file__))
WINE_RUN = os.path.join(HERE, "..", "..", "scripts", "wine-run")
LOCALES = {1252: "en_US.UTF-8", 932: "ja_JP.UTF-8"}
TIMEOUT_SECONDS = 300


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


@dataclass
class Run:
    """One run's files, and how the tool was started."""
    folder: str
    command: list

    def path(self, name):
        return os.path.join(self.folder, name)

    def read(self, name):
        try:
            with open(self.path(name), "rb") as file:
                return file.read()
        except FileNotFoundError:
            return b""


class Platform:
    """The build's stand-in folders and the code pages, as Wine has them."""

    def __init__(self, build, probe):
        self.standin = os.path.join(build, "standin")
        self.code_pages = {number: CodePage(self._probe(probe, number)) for number in LOCALES}
        for number, code_page in self.code_pages.items():
            if code_page.number != number:
                raise RuntimeError("Wine gave code page %d for %s" % (code_page.number,
                                                                      LOCALES[number]))
        self._exports = {}

    def _wine(self, command, code_page, environment=None, **streams):
        env = dict(os.environ, LC_ALL=LOCALES[code_page])
        env.pop("STANDIN_DBPTR", None)
        env.update(environment or {})
        return subprocess.run([WINE_RUN, *command], env=env, timeout=TIMEOUT_SECONDS, **streams)

    def _probe(self, probe, code_page):
        # Into a file, not a pipe: Wine's own services, started with the first
        # program of a new Wine server, inherit the program's output and keep
        # a pipe open.
        with tempfile.TemporaryFile() as out:
            self._wine([probe], code_page, stdout=out, stdin=subprocess.DEVNULL)
            out.seek(0)
            return out.read().decode("ascii")

    def exports(self, library_path):
        if library_path not in self._exports:
            self._exports[library_path] = frozenset(export_names(library_path) or ())
        return self._exports[library_path]

    def variants(self):
        """For each mode, the stand-in folders whose library lacks an export."""
        found = {"cell": [], "parts": []}
        for variant in sorted(os.listdir(self.standin)):
            folder = os.path.join(self.standin, variant)
            if variant == "full" or not os.path.exists(os.path.join(folder, "complib-dump.exe")):
                continue
            for mode, library in (("cell", "CellDB40.dll"), ("parts", "PartsDB40.dll")):
                path = os.path.join(folder, library)
                full = self.exports(os.path.join(self.standin, "full", library))
                if os.path.exists(path) and export_names(path) and self.exports(path) != full:
                    found[mode].append(variant)
        return found

    def tool(self, variant):
        return os.path.join(self.standin, variant, "complib-dump.exe")

    def run_tool(self, run, tool, arguments, code_page, database_pointer=""):
        environment = {"STANDIN_TRACE": windows_path(run.path("trace.txt"))}
        if database_pointer:
            environment["STANDIN_DBPTR"] = database_pointer
        run.command = [tool, *arguments]
        with open(run.path("actual.out"), "wb") as out, open(run.path("actual.err"), "wb") as err:
            try:
                status = self._wine(run.command, code_page, environment, stdout=out,
                                    stderr=err, stdin=subprocess.DEVNULL).returncode
            except subprocess.TimeoutExpired:
                status = "no exit within %d s" % TIMEOUT_SECONDS
        return model.Outcome(run.read("actual.out"), run.read("actual.err"), status,
                             run.read("trace.txt"))


def _first_difference(expected, actual):
    at = next((i for i, (a, b) in enumerate(zip(expected, actual)) if a != b),
              min(len(expected), len(actual)))
    start = max(0, at - 60)
    return ("differs at byte %d (expected %d bytes, got %d)\n  expected ...%r\n  actual   ...%r"
            % (at, len(expected), len(actual), expected[start:at + 60], actual[start:at + 60]))


def differences(expected, actual):
    problems = []
    if expected.status != actual.status:
        problems.append("status: expected %s, got %s" % (expected.status, actual.status))
    for stream in ("out", "err", "trace"):
        if getattr(expected, stream) != getattr(actual, stream):
            problems.append("%s %s" % (stream, _first_difference(getattr(expected, stream),
                                                                 getattr(actual, stream))))
    return problems


def check(run, expected, actual, clients):
    """Every problem of one run; complete documents also go to the clients."""
    problems = differences(expected, actual)
    if actual.status == 0:
        problems += clients.problems(run.path("actual.out"))
    return problems


def keep_failure(keep, name, database_file, database_bytes, command, expected, actual, problems):
    """Writes a failing run's database, what was expected, what came and the
    differences into a folder of its own in `keep`."""
    folder = os.path.join(keep, "".join(c if c.isalnum() or c in "-." else "-" for c in name))
    os.makedirs(folder, exist_ok=True)
    files = {database_file: database_bytes, "diff.txt": (
        "%s\ncommand: %r\n\n%s\n" % (name, command, "\n".join(problems))).encode()}
    for stream in ("out", "err", "trace"):
        files["expected." + stream] = getattr(expected, stream)
        files["actual." + stream] = getattr(actual, stream)
    for file_name, content in files.items():
        with open(os.path.join(folder, file_name), "wb") as file:
            file.write(content)
    return folder


def run_case(platform, case, clients, keep=None):
    """Runs one generated or stored case; gives its problems and where it was kept."""
    folder = tempfile.mkdtemp(prefix="complib-differential-")
    try:
        run = Run(folder, [])
        data = case_text(case)
        with open(run.path("library.db"), "wb") as file:
            file.write(data)
        library_folder = os.path.join(platform.standin, case.variant)
        arguments = [case.mode, windows_path(library_folder), windows_path(run.path("library.db"))]
        library = os.path.join(library_folder, model.MODES[case.mode.encode()].library_file)
        setting = model.Setting("verified", platform.exports(library), database.parse(data),
                                case.database_pointer, platform.code_pages[case.code_page])
        expected = model.expected_run([a.encode() for a in arguments], setting)
        actual = platform.run_tool(run, platform.tool(case.variant), arguments, case.code_page,
                                   case.database_pointer)
        problems = check(run, expected, actual, clients)
        kept = keep_failure(keep, case.name, "case.db", data, run.command, expected, actual,
                            problems) if problems and keep else None
        return problems, kept
    finally:
        shutil.rmtree(folder, ignore_errors=True)
