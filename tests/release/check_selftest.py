"""The stand-in kit's self-test as a site runs it.

Makes both release archives with cpack, unpacks them into one folder and runs
standins\\selftest.exe under Wine, from another folder and with a TEMP folder
of its own: every case passes or, bound to another code page, is skipped;
the kit is left as it was and the TEMP folder empty. With --faults, it runs
instead copies of the kit where given cases must fail and every other one
pass: one expected file changed, a library that is not the pinned build, the
pin round trip on the libraries the tool is pinned to already, the decoy's
case run with a tool that takes the library beside itself, a list cut to one
case, with a case renamed or with a case that lost its run lines, the kit
without the tool's archive; and a TEMP folder that does not exist.
"""

import argparse
import re
import shutil
import subprocess
import tempfile
import zipfile
from pathlib import Path

from check_release import make_archives
from tool_runs import wine_environment, windows_paths

# The cases bound to one code page, which the others skip.
BOUND_TO = {"code-page-1252": "1252", "code-page-932": "932", "code-page-932-rejected": "932"}


def arguments():
    parser = argparse.ArgumentParser()
    for name in ("cpack", "wine-run", "build-dir", "version", "code-page"):
        parser.add_argument("--" + name, required=True)
    parser.add_argument("--faults", action="store_true")
    # With --faults: complib-dump.exe pinned to the decoy and the kit's PartsDB40.dll.
    parser.add_argument("--decoy-tool")
    return parser.parse_args()


def unpack(archives, folder):
    for archive in archives:
        with zipfile.ZipFile(archive) as zipped:
            zipped.extractall(folder)


def snapshot(folder):
    """Every file and folder below `folder`, with each file's bytes."""
    return {path.relative_to(folder).as_posix(): path.read_bytes() if path.is_file() else None
            for path in Path(folder).rglob("*")}


def run_selftest(options, scratch, kit, temp_exists=True):
    """Runs the kit's selftest.exe with an empty TEMP folder of its own, from
    the scratch folder; its exit status and its lines. Checks that it leaves
    the kit as it was and removes what it put into TEMP."""
    temp = Path(scratch, "temp folder")
    if temp_exists:
        temp.mkdir()
    program, temp_windows = windows_paths(Path(kit, "selftest.exe"), temp)
    # Wine takes TEMP from its registry, not from our environment: a batch sets it.
    batch = Path(scratch, "selftest.bat")
    batch.write_bytes(f'@set TMP={temp_windows}\r\n@set TEMP={temp_windows}\r\n'
                      f'@"{program}"\r\n@exit /b %ERRORLEVEL%\r\n'.encode("ascii"))
    before = snapshot(kit)
    run = subprocess.run([options.wine_run, "cmd", "/c", windows_paths(batch)[0]], cwd=scratch,
                         capture_output=True, env=wine_environment(), timeout=900)
    lines = run.stdout.decode("utf-8").splitlines()
    print("\n".join(f"  {line}" for line in lines))
    if snapshot(kit) != before:
        raise AssertionError(f"the self-test changed the kit in {kit}")
    if temp_exists:
        left = sorted(path.name for path in temp.iterdir())
        if left:
            raise AssertionError(f"the self-test left {left} in its TEMP folder")
        shutil.rmtree(temp)
    elif temp.exists():
        raise AssertionError(f"the self-test made its TEMP folder {temp}")
    batch.unlink()
    return run.returncode, lines


def case_names(kit):
    listed = Path(kit, "selftest", "cases.txt").read_text(encoding="ascii")
    return re.findall(r"^case (\S+)$", listed, re.MULTILINE)


def check_report(options, kit, status, lines, failing, list_line=None):
    """The self-test's report: `failing` maps each case that must fail to
    what its line must start with; the others pass or are skipped. A
    `list_line` is the failure of the case list, reported first."""
    names = case_names(kit)
    skipped = [name for name in names if BOUND_TO.get(name, options.code_page) != options.code_page]
    wanted = []  # (line or the start of a failing case's line, whether it is the whole line)
    if list_line:
        wanted.append((list_line, True))
    for name in names:
        if name in skipped:
            wanted.append((f"skip {name} (runs under code page {BOUND_TO[name]}; "
                           f"this one is {options.code_page})", True))
        elif name in failing:
            wanted.append((failing[name], False))
        else:
            wanted.append((f"ok   {name}", True))
    passed = len(names) - len(skipped) - len(failing)
    failed = len(failing) + (1 if list_line else 0)
    wanted.append((f"{passed} passed, {failed} failed" +
                   (f", {len(skipped)} skipped" if skipped else ""), True))
    if len(lines) != len(wanted) or any(line != want if whole else not line.startswith(want)
                                        for line, (want, whole) in zip(lines, wanted)):
        raise AssertionError("the self-test reported\n" + "\n".join(lines) + "\nwhere it must report\n" +
                             "\n".join(want + ("" if whole else "...") for want, whole in wanted))
    if status != (1 if failed else 0):
        raise AssertionError(f"the self-test exited with {status}")


def copy_of_kit(site, folder, scratch, name):
    """A copy of the unpacked site, to alter; its kit's folder."""
    copy = Path(scratch, name)
    shutil.copytree(site, copy)
    return copy / folder / "standins"


def replace_once(path, old, new):
    text = path.read_text(encoding="ascii")
    if text.count(old) != 1:
        raise AssertionError(f"{path} holds {old!r} {text.count(old)} times, not once")
    path.write_text(text.replace(old, new, 1), encoding="ascii")


def main():
    options = arguments()
    folder = f"complib-dump-{options.version}-win32"
    with tempfile.TemporaryDirectory() as scratch:
        packages = Path(scratch, "packages")
        tool_archive, kit_archive = (packages / f"{folder}.zip", packages / f"{folder}-standins.zip")
        make_archives(options.cpack, options.build_dir, packages)

        # A path with spaces, as many sites have.
        site = Path(scratch, "site folder")
        unpack((tool_archive, kit_archive), site)
        if not options.faults:
            kit = site / folder / "standins"
            status, lines = run_selftest(options, scratch, kit)
            check_report(options, kit, status, lines, {})
            print(f"the self-test passes under code page {options.code_page}")
            return

        # One expected file changed: its case, and only its, fails where the byte differs.
        changed = Path(scratch, "changed")
        shutil.copytree(site, changed)
        kit = changed / folder / "standins"
        expected = kit / "selftest" / "getter-fails.out"
        document = bytearray(expected.read_bytes())
        document[100] ^= 0x01
        expected.write_bytes(bytes(document))
        status, lines = run_selftest(options, scratch, kit)
        line = "FAIL getter-fails: standard output differs at byte 100"
        check_report(options, kit, status, lines, {"getter-fails": line})
        if line not in lines:
            raise AssertionError(f"the changed expected file is not reported as {line!r}")
        print("a changed expected file fails its case")

        # A cell library that is not the pinned build: everything that loads it
        # fails with the tool's status 65, and complib-pin's check and pin see it.
        expected.write_bytes(Path(site, folder, "standins", "selftest", "getter-fails.out").read_bytes())
        library = bytearray((kit / "CellDB40.dll").read_bytes())
        library[-1] ^= 0x01  # in the padding: still a loadable library
        (kit / "CellDB40.dll").write_bytes(bytes(library))
        status, lines = run_selftest(options, scratch, kit)
        refused = ("exit status 65, expected 0; standard error differs at byte 0 (74 bytes, expected 0): "
                   "\"Unverified DLL ABI: SHA256 does not match the validated EE7.9.5 library.\"; "
                   "standard output differs at byte 0 (0 bytes, expected ")
        check_report(options, kit, status, lines, {
            "sample-cells": f"FAIL sample-cells: {refused}",
            "getter-fails": "FAIL getter-fails: exit status 65, expected 9",
            "code-page-1252": f"FAIL code-page-1252: {refused}",
            "relative-folder-dot": f"FAIL relative-folder-dot: {refused}",
            "decoy-beside-tool": f"FAIL decoy-beside-tool: {refused}",
            "pin-check": "FAIL pin-check: exit status 1, expected 0",
        })
        print("a library that is not the pinned build fails the cases that load it")

        # A pin that ignores its library folder pins the copy to what the tool
        # is pinned to already, as pinning it to the kit's own libraries does.
        kit = copy_of_kit(site, folder, scratch, "round trip on the pinned libraries")
        for library in ("CellDB40.dll", "PartsDB40.dll"):
            shutil.copyfile(kit / library, kit / "selftest" / f"second-{library}")
        status, lines = run_selftest(options, scratch, kit)
        check_report(options, kit, status, lines, {
            "pin-round-trip": "FAIL pin-round-trip: run 1 of 4: standard output differs at byte ",
        })
        print("a round trip that ends where it started fails")

        # A tool that takes the cell library beside itself passes the check of
        # the library it is given and loads the decoy: as a tool pinned to the
        # decoy does on the decoy's folder.
        kit = copy_of_kit(site, folder, scratch, "decoy loaded")
        shutil.copyfile(options.decoy_tool, kit / "selftest" / "decoy-pinned.exe")
        cases = kit / "selftest" / "cases.txt"
        replace_once(cases, "copy {kit}\\complib-dump.exe {temp}\\complib-dump.exe",
                     "copy {kit}\\selftest\\decoy-pinned.exe {temp}\\complib-dump.exe")
        replace_once(cases, "run {temp}\\complib-dump.exe cell {kit} ",
                     "run {temp}\\complib-dump.exe cell {temp} ")
        status, lines = run_selftest(options, scratch, kit)
        check_report(options, kit, status, lines, {
            "decoy-beside-tool": "FAIL decoy-beside-tool: exit status 4, expected 0; "
                                 "standard output differs at byte 0 (0 bytes, expected ",
        })
        print("a tool that loads the decoy beside it fails")

        # A list cut to its first case, then the whole list with that case
        # renamed: the cases listed pass, and the list fails.
        kit = copy_of_kit(site, folder, scratch, "list cut short")
        cases = kit / "selftest" / "cases.txt"
        whole = cases.read_text(encoding="ascii")
        first, *others = case_names(kit)
        not_built = "FAIL selftest\\cases.txt is not the list this selftest.exe was built with: "
        cases.write_text(whole[:whole.index(f"\ncase {others[0]}\n")], encoding="ascii")
        status, lines = run_selftest(options, scratch, kit)
        check_report(options, kit, status, lines, {}, not_built + f"missing {', '.join(others)}")
        cases.write_text(whole.replace(f"\ncase {first}\n", f"\ncase {first}-renamed\n"), encoding="ascii")
        status, lines = run_selftest(options, scratch, kit)
        check_report(options, kit, status, lines, {},
                     not_built + f"missing {first}; not known: {first}-renamed")
        print("a list cut to one case fails, and so does a list with a case renamed")

        # The last case without its run lines, which would pass with nothing run:
        # the list is refused before any case runs.
        kit = copy_of_kit(site, folder, scratch, "case without runs")
        cases = kit / "selftest" / "cases.txt"
        whole = cases.read_text(encoding="ascii")
        last = case_names(kit)[-1]
        head, case = whole.split(f"\ncase {last}\n")
        kept = [line for line in case.splitlines(keepends=True) if line.startswith(("#", "copy "))]
        cases.write_text(f"{head}\ncase {last}\n{''.join(kept)}", encoding="ascii")
        status, lines = run_selftest(options, scratch, kit)
        listed = windows_paths(cases)[0]
        wanted = [f"FAIL {listed}: case {last} has no run", "0 passed, 1 failed"]
        if (status, lines) != (1, wanted):
            raise AssertionError(f"with a case without runs the self-test exited with {status}: {lines}")
        print("a case without its run lines fails the list")

        # The kit alone: complib-pin's cases fail, saying where it was looked for.
        alone = Path(scratch, "kit alone")
        unpack((kit_archive,), alone)
        kit = alone / folder / "standins"
        pin = windows_paths(alone / folder / "complib-pin.exe")[0]
        missing = (f"complib-pin.exe is not beside the kit ({pin}): "
                   "unpack the tool's archive into the same place")
        status, lines = run_selftest(options, scratch, kit)
        check_report(options, kit, status, lines, {
            "pin-show": f"FAIL pin-show: {missing}",
            "pin-check": f"FAIL pin-check: {missing}",
            "pin-round-trip": f"FAIL pin-round-trip: run 1 of 4: {missing}",
        })
        print("without the tool's archive, complib-pin's cases fail and say why")

        # A TEMP folder that does not exist: it says so, rather than write elsewhere.
        status, lines = run_selftest(options, scratch, kit, temp_exists=False)
        temp = windows_paths(Path(scratch, "temp folder"))[0]
        wanted = [f"FAIL cannot make a temporary folder in {temp}\\", "0 passed, 1 failed"]
        if (status, lines) != (1, wanted):
            raise AssertionError(f"without its TEMP folder the self-test exited with {status}: {lines}")
        print("without its TEMP folder, the self-test fails and says where it looked")


if __name__ == "__main__":
    main()
