"""One differential case: a stand-in database with the run's setting in the
comment lines at its top, so that the file alone replays the case."""

from dataclasses import dataclass

HEADER = b"# complib-dump differential case\n"
FIELDS = ("mode", "code-page", "variant", "database-pointer")


@dataclass
class Case:
    name: str
    mode: str  # "cell" or "parts"
    code_page: int  # 1252 or 932
    variant: str  # stand-in folder: "full" or a variant lacking exports
    database_pointer: str  # STANDIN_DBPTR, or "" for the default
    database: bytes  # the stand-in database text, without the header


def case_text(case):
    values = (case.mode, str(case.code_page), case.variant, case.database_pointer)
    header = b"".join(b"# %s: %s\n" % (key.encode(), value.encode())
                      for key, value in zip(FIELDS, values))
    return HEADER + header + case.database


def read_case(path):
    with open(path, "rb") as file:
        data = file.read()
    if not data.startswith(HEADER):
        raise ValueError("%s is no differential case" % path)
    lines = data.split(b"\n")
    values = {}
    for line in lines[1:1 + len(FIELDS)]:
        key, _, value = line[2:].decode().partition(": ")
        values[key] = value
    return Case(str(path), values["mode"], int(values["code-page"]), values["variant"],
                values["database-pointer"], b"\n".join(lines[1 + len(FIELDS):]))
