"""The release: both archives, `cmake --install`, the version resource and the CHANGELOG.

Makes the archives with cpack from the build tree and checks that each holds
exactly its files, byte for byte the ones built and in the source tree; that
`cmake --install` installs the same; that the executables carry the
project's version; and that the stand-in kit, unpacked, runs on its own.
The kit's self-test is run by check_selftest.py.
"""

import argparse
import re
import subprocess
import tempfile
import zipfile
from pathlib import Path

from tool_runs import run_tool
from version_resource import version_info


def arguments():
    parser = argparse.ArgumentParser()
    for name in ("cmake", "cpack", "objdump", "wine-run", "source-dir", "build-dir", "version",
                 "release-tool", "pin-tool", "audit-tool", "standin-tool", "standin-dir", "selftest-tool"):
        parser.add_argument("--" + name, required=True)
    return parser.parse_args()


def expected_archives(options):
    """Each archive's name and its files: path inside it, and the file it must equal."""
    source = Path(options.source_dir)
    folder = f"complib-dump-{options.version}-win32"
    tool = {
        "complib-dump.exe": Path(options.release_tool),
        "complib-pin.exe": Path(options.pin_tool),
        "complib-audit.exe": Path(options.audit_tool),
        "README.md": source / "README.md",
        "CHANGELOG.md": source / "CHANGELOG.md",
        "complib-dump.schema.json": source / "schema" / "complib-dump.schema.json",
        "complib-audit-diff.schema.json": source / "schema" / "complib-audit-diff.schema.json",
        "complib-audit-check.schema.json": source / "schema" / "complib-audit-check.schema.json",
        "complib-audit-codequality.schema.json": source / "schema" / "complib-audit-codequality.schema.json",
        "complib-audit-approvals.schema.json": source / "schema" / "complib-audit-approvals.schema.json",
    }
    tool.update((f"docs/{page.name}", page) for pattern in ("*.md", "*.png") for page in (source / "docs").glob(pattern))
    for ci_file in (source / "examples" / "ci").iterdir():
        tool[f"ci/{ci_file.name}"] = ci_file
    standins = {
        "standins/complib-dump.exe": Path(options.standin_tool),
        "standins/CellDB40.dll": Path(options.standin_dir) / "CellDB40.dll",
        "standins/PartsDB40.dll": Path(options.standin_dir) / "PartsDB40.dll",
        "standins/README.md": source / "standin" / "README.md",
        "standins/selftest.exe": Path(options.selftest_tool),
    }
    standins.update((f"standins/examples/{example.name}", example) for example in (source / "examples").glob("*.db"))
    # Every file of the self-test's cases; a template's file is written by the build.
    for case_file in (source / "selftest" / "cases").iterdir():
        if case_file.name.endswith(".in"):
            name = case_file.name[:-len(".in")]
            standins[f"standins/selftest/{name}"] = Path(options.build_dir, "selftest", "expected", name)
        elif not case_file.name.startswith("."):
            standins[f"standins/selftest/{case_file.name}"] = case_file
    # The libraries the cases copy into place, shipped under other names: the
    # second pair to pin a tool to, and the decoy.
    for name, variant, library in (("second-CellDB40.dll", "marked", "CellDB40.dll"),
                                   ("second-PartsDB40.dll", "marked", "PartsDB40.dll"),
                                   ("decoy-CellDB40.dll", "decoy", "CellDB40.dll")):
        standins[f"standins/selftest/{name}"] = Path(options.build_dir, "standin", variant, library)
    return folder, {f"{folder}.zip": tool, f"{folder}-standins.zip": standins}


def make_archives(cpack, build_dir, packages):
    """Makes the release archives from the build tree into `packages`; their names."""
    subprocess.run([cpack, "--config", str(Path(build_dir, "CPackConfig.cmake")), "-B", str(packages)],
                   check=True, capture_output=True)
    return sorted(path.name for path in Path(packages).glob("*.zip"))


def check_files(where, found, expected):
    """found: path -> bytes; expected: path -> file whose bytes it must hold."""
    if set(found) != set(expected):
        raise AssertionError(f"{where} holds {sorted(found)}, want {sorted(expected)}")
    for path, file in expected.items():
        if found[path] != file.read_bytes():
            raise AssertionError(f"{where}: {path} differs from {file}")
    print(f"{where}: {len(found)} files as expected")


def zip_files(archive, folder):
    with zipfile.ZipFile(archive) as zipped:
        names = [name for name in zipped.namelist() if not name.endswith("/")]
        outside = [name for name in names if not name.startswith(folder + "/")]
        if outside:
            raise AssertionError(f"{archive.name}: outside {folder}/: {outside}")
        return {name[len(folder) + 1:]: zipped.read(name) for name in names}


def installed_files(options, prefix, *component):
    subprocess.run([options.cmake, "--install", options.build_dir, "--prefix", prefix, *component],
                   check=True, capture_output=True)
    return {path.relative_to(prefix).as_posix(): path.read_bytes()
            for path in Path(prefix).rglob("*") if path.is_file()}


def check_version_resource(options, executable, program="complib-dump"):
    major, minor, patch = map(int, options.version.split("."))
    info = version_info(options.objdump, executable)
    wanted = {
        "file": (major, minor, patch, 0),
        "product": (major, minor, patch, 0),
        "translation": "040904b0",
        "table": "040904b0",
    }
    for key, value in wanted.items():
        if info[key] != value:
            raise AssertionError(f"{executable}: {key} is {info[key]}, want {value}")
    for key, value in {"FileVersion": options.version, "ProductVersion": options.version,
                       "ProductName": "complib-dump",
                       "InternalName": program,
                       "OriginalFilename": program + ".exe"}.items():
        if info["strings"].get(key) != value:
            raise AssertionError(f"{executable}: {key} is {info['strings'].get(key)!r}, want {value!r}")
    print(f"{executable}: version resource {options.version}")


def check_kit_runs(options, kit):
    for mode, database in (("cell", r"examples\sample-cells.db"), ("parts", r"examples\sample-parts.db")):
        run = run_tool(options.wine_run, "complib-dump.exe", mode, ".", database, cwd=kit)
        if run.returncode != 0 or run.stderr or not run.stdout.startswith(f'{{"mode":"{mode}"'.encode()):
            raise AssertionError(f"the unpacked kit's {mode} run: status {run.returncode}, "
                                 f"{run.stderr!r}, {run.stdout[:80]!r}")
    print("the unpacked stand-in kit dumps its sample libraries")


def check_changelog(options):
    changelog = (Path(options.source_dir) / "CHANGELOG.md").read_text(encoding="utf-8")
    # Changes not yet released are listed under "## Unreleased", above the newest version.
    newest = re.search(r"^## (?!Unreleased$)(\S+)", changelog, re.MULTILINE)
    if not newest or newest.group(1) != options.version:
        raise AssertionError(f"the CHANGELOG's newest version is not {options.version}")


def main():
    options = arguments()
    check_changelog(options)
    folder, archives = expected_archives(options)
    with tempfile.TemporaryDirectory() as scratch:
        packages = Path(scratch, "packages")
        made = make_archives(options.cpack, options.build_dir, packages)
        if made != sorted(archives):
            raise AssertionError(f"cpack made {made}, want {sorted(archives)}")
        for name, expected in archives.items():
            check_files(name, zip_files(packages / name, folder), expected)

        tool_archive, kit_archive = archives.values()
        check_files("cmake --install", installed_files(options, Path(scratch, "install")), tool_archive)
        check_files("cmake --install --component standins",
                    installed_files(options, Path(scratch, "kit"), "--component", "standins"),
                    kit_archive)

        check_version_resource(options, tool_archive["complib-dump.exe"])
        check_version_resource(options, tool_archive["complib-pin.exe"], "complib-pin")
        check_version_resource(options, tool_archive["complib-audit.exe"], "complib-audit")
        check_version_resource(options, kit_archive["standins/complib-dump.exe"])
        check_version_resource(options, kit_archive["standins/selftest.exe"], "selftest")

        with zipfile.ZipFile(packages / f"{folder}-standins.zip") as zipped:
            zipped.extractall(Path(scratch, "unpacked"))
        check_kit_runs(options, Path(scratch, "unpacked", folder, "standins"))


if __name__ == "__main__":
    main()
