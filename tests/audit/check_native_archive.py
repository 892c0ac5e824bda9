"""The native release: cpack's archive of the linux-x86_64 build holds the
folder complib-audit-<version>-linux-x86_64 with the files the README names
(the manuals under docs/ and the CI files under ci/ with it),
whose pages link only to what it holds, and its complib-audit is a static
x86-64 ELF program (no interpreter, no library needed) that runs.

Usage: check_native_archive.py BUILD_DIR VERSION"""

import struct
import subprocess
import sys
import tarfile
import tempfile
from pathlib import Path

PT_INTERP, PT_DYNAMIC = 3, 2
SOURCE = Path(__file__).resolve().parents[2]
MANUALS = SOURCE / "docs"
sys.path.insert(0, str(SOURCE / "tests" / "release"))
from check_links import check_unpacked  # noqa: E402


def program_headers(elf):
    if elf[:4] != b"\x7fELF" or elf[4] != 2 or elf[5] != 1:
        raise AssertionError("not a 64-bit little-endian ELF file")
    machine, = struct.unpack_from("<H", elf, 18)
    if machine != 0x3E:
        raise AssertionError(f"machine {machine:#x}, not x86-64")
    offset, = struct.unpack_from("<Q", elf, 32)
    size, count = struct.unpack_from("<HH", elf, 54)
    return [struct.unpack_from("<I", elf, offset + k * size)[0] for k in range(count)]


def main(build, version):
    name = f"complib-audit-{version}-linux-x86_64"
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run(["cpack", "--config", str(Path(build, "CPackConfig.cmake")), "-B", folder], check=True,
                       stdout=subprocess.DEVNULL)
        archive = Path(folder, name + ".tar.gz")
        with tarfile.open(archive) as tar:
            names = sorted(member.name for member in tar.getmembers() if not member.isdir())
            manuals = [f"docs/{page.name}" for pattern in ("*.md", "*.png") for page in MANUALS.glob(pattern)]
            ci_files = [f"ci/{ci_file.name}" for ci_file in (SOURCE / "examples" / "ci").iterdir()]
            expected = sorted(f"{name}/{file}" for file in (
                "complib-audit", "README.md", "CHANGELOG.md", "complib-audit-diff.schema.json",
                "complib-audit-check.schema.json", "complib-audit-codequality.schema.json",
                "complib-audit-approvals.schema.json", *manuals, *ci_files))
            if names != expected:
                raise AssertionError(f"{archive.name} holds {names}, not {expected}")
            tar.extractall(folder)
        check_unpacked(Path(folder, name))
        program = Path(folder, name, "complib-audit")
        kinds = program_headers(program.read_bytes())
        if PT_INTERP in kinds or PT_DYNAMIC in kinds:
            raise AssertionError(f"{program.name} is linked dynamically")
        run = subprocess.run([str(program)], capture_output=True, env={})
        if run.returncode != 64 or not run.stderr.startswith(b"complib-audit: usage: complib-audit diff "):
            raise AssertionError(f"{program.name} ran with {run.returncode}: {run.stderr!r}")
    print(f"{name}.tar.gz holds a static complib-audit that runs")


if __name__ == "__main__":
    main(*sys.argv[1:])
