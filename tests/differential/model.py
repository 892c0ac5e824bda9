"""What complib-dump writes, returns and makes the stand-ins trace for one run,
computed from the tool's documented behaviour alone."""

import re
from dataclasses import dataclass

from code_page import Undecodable
from vendor import Library

DIGEST_MESSAGE = b"Unverified DLL ABI: SHA256 does not match the validated EE7.9.5 library.\r\n"
_ESCAPED = re.compile(rb'["\\\x00-\x1f]')
_ESCAPES = {b'"': b'\\"', b"\\": b"\\\\", **{bytes([c]): b"\\u%04x" % c for c in range(0x20)}}
RECORD_LIMIT = 100000
LIST_LIMIT = 100000


@dataclass(frozen=True)
class Mode:
    word: bytes
    library_file: str
    class_name: str
    database_export: str
    enumerator_getter: str
    enumerator_class: str
    name_getter: str

    @property
    def step_export(self):
        return "?Next@%s@@UAGJKPAHPAK@Z" % self.enumerator_class

    @property
    def enumerator_release_export(self):
        return "?Release@%s@@UAGKXZ" % self.enumerator_class

    def member(self, method, suffix):
        return "?%s@%s@@%s" % (method, self.class_name, suffix)


MODES = {
    b"cell": Mode(b"cell", "CellDB40.dll", "CellDB", "GetCellDBPtr", "GetCellEnum",
                  "EnumCellDBCell", "GetName"),
    b"parts": Mode(b"parts", "PartsDB40.dll", "PartsDB", "GetPartsDBPtr", "GetPartEnum",
                   "EnumPartsDBPart", "GetPartNumber"),
}


@dataclass
class Setting:
    """What a run finds. `library` is what the library path holds: "verified"
    (the pinned build, exporting `exports`), "unverified" or "unloadable".
    `database` is None when the database path cannot be read."""
    library: str
    exports: frozenset
    database: object
    database_pointer: str
    code_page: object


@dataclass
class Outcome:
    out: bytes
    err: bytes
    status: int
    trace: bytes


class RunFailure(Exception):
    pass


def _method(export):
    return export[1:export.index("@")]


class _Run:
    def __init__(self, setting, mode, database_path):
        self.setting = setting
        self.mode = mode
        self.database_path = database_path
        self.vendor = Library(setting.database, setting.database_pointer)
        self.out = bytearray()
        self.err = b""
        self.trace = bytearray()
        self.enumerator_held = False
        self.database_held = False

    def write(self, piece, *values):
        self.out += piece.encode() % values if values else piece.encode()

    def traced(self, line):
        self.trace += line + b"\r\n"

    def release_objects(self):
        if self.enumerator_held:
            self.traced(b"Release " + self.mode.enumerator_class.encode())
            self.enumerator_held = False
        if self.database_held:
            self.traced(b"Release " + self.mode.class_name.encode())
            self.database_held = False

    def unload(self):
        self.traced(b"unload " + self.mode.library_file.encode())

    def require_export(self, name):
        if name not in self.setting.exports:
            raise RunFailure(name)

    @staticmethod
    def require_success(result):
        if result < 0:
            raise RunFailure("Native getter failed")

    # Text output

    def json_string(self, text):
        data = b""
        if text:
            try:
                data = self.setting.code_page.decode(text).encode("utf-8")
            except Undecodable:
                raise RunFailure("Metadata encoding is invalid for the native ANSI code page")
            except UnicodeEncodeError:
                raise RunFailure("UTF-8 conversion failed")
        self.out += b'"' + _ESCAPED.sub(lambda byte: _ESCAPES[byte.group()], data) + b'"'

    def getter_member(self, export, i, key):
        self.require_export(export)
        result, text = self.vendor.text(_method(export), i)
        self.write(",")
        self.json_string(key.encode())
        self.write(':{"hr":%d,"value":', result)
        if result < 0:
            self.write("null")
        else:
            self.json_string(text)
        self.write("}")

    def id_list(self, export, i):
        self.require_export(export)
        result, count, ids = self.vendor.id_list(_method(export), i)
        self.require_success(result)
        if count & 0xFFFFFFFF > LIST_LIMIT:
            raise RunFailure("Invalid native list")
        if count == 0:
            return []
        if ids is None:
            raise RunFailure("Invalid native list")
        return ids[:count]

    # The run

    def main(self):
        try:
            return self.walk()
        except RunFailure as failure:
            self.release_objects()
            self.err = b"read failed: " + str(failure).encode() + b"\r\n"
            self.unload()
            return 9

    def walk(self):
        mode, vendor = self.mode, self.vendor
        if not (mode.member("Release", "UAGKXZ") in self.setting.exports
                and mode.member("Loader", "UAGJPBDH@Z") in self.setting.exports):
            raise RunFailure("Missing required exports")
        self.require_export(mode.database_export)
        result, handed_out = vendor.database_object()
        self.require_success(result)
        if not handed_out:
            self.unload()
            return 3
        self.database_held = True

        self.traced(b"Loader 0 " + self.database_path)
        self.require_success(vendor.loader())

        has_enumerator_getter = mode.member(mode.enumerator_getter,
                                            "UAGJPAPAUIEnumInt@@@Z") in self.setting.exports
        self.require_export(mode.step_export)
        self.require_export(mode.enumerator_release_export)
        if not has_enumerator_getter:
            raise RunFailure("Missing enumerator export")
        result, left_null = vendor.db.enumerator
        self.require_success(result)
        self.enumerator_held = not left_null

        if left_null or mode.member(mode.name_getter, "UAGJHPAPBD@Z") not in self.setting.exports:
            self.release_objects()
            self.unload()
            return 4

        self.write('{"mode":"%s"', mode.word)
        if mode.word == b"cell":
            self.require_export("?GetCellDBBaseUnit@CellDB@@UAGJPAH@Z")
            result, code = vendor.db.base_unit
            self.write(',"base_unit_hr":%d,"base_unit_code":%d', result,
                       -1 if code is None else code)
        self.write(',"records":[')

        count = 0
        while True:
            result, record, fetched = vendor.next()
            self.require_success(result)
            if not fetched:
                self.write('],"count":%d}\r\n', count)
                self.release_objects()
                self.unload()
                return 0
            count += 1
            if count > RECORD_LIMIT:
                self.release_objects()
                self.unload()
                return 6
            result, name = vendor.text(mode.name_getter, record)
            self.require_success(result)
            if count > 1:
                self.write(",")
            self.write('{"id":%d,"name":', record)
            self.json_string(name)
            (self.cell_body if mode.word == b"cell" else self.part_body)(record)
            self.write("}")

    def cell_body(self, cell):
        self.getter_member("?GetDescription@CellDB@@UAGJHPAPBD@Z", cell, "description")
        pins = self.id_list("?GetPins@CellDB@@UAGJHPAPBHPAH@Z", cell)
        self.write(',"pins":[')
        for index, pin in enumerate(pins):
            self.write(',{"id":%d' if index else '{"id":%d', pin)
            self.getter_member("?GetPinName@CellDB@@UAGJHPAPBD@Z", pin, "name")
            self.getter_member("?GetPinPadstackName@CellDB@@UAGJHPAPBD@Z", pin, "padstack")
            self.require_export("?GetPinLocation@CellDB@@UAGJHPAPBH@Z")
            location_result, location = self.vendor.location(pin)
            self.require_export("?GetPinRotation@CellDB@@UAGJHPAH@Z")
            rotation_result, rotation = self.vendor.integer("GetPinRotation", pin)
            self.write(',"location_hr":%d,"rotation_hr":%d,"rotation_raw":%d,"xy_raw":',
                       location_result, rotation_result, 0 if rotation is None else rotation)
            if location_result >= 0 and location is not None:
                self.write("[%d,%d]", *location)
            else:
                self.write("null")
            self.write("}")
        self.write("]")

    def part_body(self, part):
        for export, key in (("?GetPartName@PartsDB@@UAGJHPAPBD@Z", "part_name"),
                            ("?GetPartLabel@PartsDB@@UAGJHPAPBD@Z", "part_label"),
                            ("?GetTopCellName@PartsDB@@UAGJHPAPBD@Z", "top_cell_name"),
                            ("?GetBottomCellName@PartsDB@@UAGJHPAPBD@Z", "bottom_cell_name")):
            self.getter_member(export, part, key)

        self.write(',"properties":[')
        properties = self.id_list("?GetPartProperties@PartsDB@@UAGJHPAPBHPAH@Z", part)
        for index, prop in enumerate(properties):
            self.require_export("?GetProperty@PartsDB@@UAGJHPAH0@Z")
            result, registry, value = self.vendor.property(prop)
            self.require_success(result)
            registry = -1 if registry is None else registry
            value = -1 if value is None else value
            self.write(',' if index else '')
            self.write('{"property_id":%d,"registry_id":%d,"value_id":%d', prop, registry, value)
            self.getter_member("?GetPrpName@PartsDB@@UAGJHPAPBD@Z", registry, "name")
            self.getter_member("?GetValueText@PartsDB@@UAGJHPAPBD@Z", value, "text")
            self.write("}")

        self.write('],"symbols":[')
        symbols = self.id_list("?GetSymDfnList@PartsDB@@UAGJHPAPBHPAH@Z", part)
        for index, symbol in enumerate(symbols):
            self.write(',{"id":%d' if index else '{"id":%d', symbol)
            self.getter_member("?GetSymDfnName@PartsDB@@UAGJHPAPBD@Z", symbol, "name")
            self.write(',"pins":[')
            pins = self.id_list("?GetSymPinList@PartsDB@@UAGJHPAPBHPAH@Z", symbol)
            for pin_index, pin in enumerate(pins):
                self.write(',{"id":%d' if pin_index else '{"id":%d', pin)
                self.getter_member("?GetSymPinName@PartsDB@@UAGJHPAPBD@Z", pin, "name")
                self.require_export("?GetSymPinOrdinal@PartsDB@@UAGJHPAH@Z")
                result, ordinal = self.vendor.integer("GetSymPinOrdinal", pin)
                self.write(',"ordinal_hr":%d,"ordinal":%d}', result,
                           -1 if ordinal is None else ordinal)
            self.write("]}")
        self.write("]")


def expected_run(arguments, setting):
    """The outcome of running the tool with `arguments` (the ANSI bytes of
    each argument after the program name, None for one that the ANSI code
    page cannot hold) in `setting`."""
    if len(arguments) != 3:
        return Outcome(b"", b"", 64, b"")
    if None in arguments:
        position = arguments.index(None) + 1
        return Outcome(b"", b"argument %d has characters outside the ANSI code page\r\n" % position,
                       64, b"")
    if arguments[0] not in MODES:
        return Outcome(b"", b"", 64, b"")
    if setting.library == "unverified":
        return Outcome(b"", DIGEST_MESSAGE, 65, b"")
    if setting.library == "unloadable":
        return Outcome(b"", b"", 2, b"")
    run = _Run(setting, MODES[arguments[0]], arguments[2])
    status = run.main()
    return Outcome(bytes(run.out), run.err, status, bytes(run.trace))
