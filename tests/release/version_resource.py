"""Reads the version resource (VERSIONINFO) of a Windows executable with objdump."""

import re
import struct
import subprocess
from dataclasses import dataclass, field


@dataclass
class Block:
    key: str
    value: bytes
    length: int
    children: list = field(default_factory=list)

    def child(self, key):
        for block in self.children:
            if block.key == key:
                return block
        raise AssertionError(f"no '{key}' in '{self.key}'")


def resource_section(objdump, executable):
    listing = subprocess.run([objdump, "-s", "-j", ".rsrc", str(executable)], capture_output=True,
                             text=True).stdout
    data = bytearray()
    for line in listing.splitlines():
        # " 457000 00000000 00000000 00000000 00000100  ................"
        row = re.match(r" [0-9a-f]+((?: [0-9a-f]+){1,4})  ", line)
        if row:
            data += bytes.fromhex(row.group(1).replace(" ", ""))
    if not data:
        raise AssertionError(f"{executable}: no resource section")
    return bytes(data)


def aligned(offset):
    return (offset + 3) & ~3


def read_block(data, offset):
    length, value_length, is_text = struct.unpack_from("<HHH", data, offset)
    key_end = offset + 6
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    value_start = aligned(key_end + 2)
    value_end = value_start + (value_length * 2 if is_text else value_length)
    block = Block(data[offset + 6:key_end].decode("utf-16-le"), data[value_start:value_end], length)
    child = aligned(value_end)
    while child < offset + length:
        block.children.append(read_block(data, child))
        child = aligned(child + block.children[-1].length)
    return block


def text(block):
    return block.value.decode("utf-16-le").rstrip("\0")


def version_info(objdump, executable):
    """The fixed file and product versions as 4-tuples, the translation and the strings."""
    data = resource_section(objdump, executable)
    key = data.find("VS_VERSION_INFO".encode("utf-16-le"))
    if key < 6:
        raise AssertionError(f"{executable}: no version resource")
    root = read_block(data, key - 6)
    signature, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<6I", root.value)
    if signature != 0xFEEF04BD:
        raise AssertionError(f"{executable}: no fixed file information")
    language, code_page = struct.unpack("<HH", root.child("VarFileInfo").child("Translation").value)
    [table] = root.child("StringFileInfo").children
    return {
        "file": (file_ms >> 16, file_ms & 0xFFFF, file_ls >> 16, file_ls & 0xFFFF),
        "product": (product_ms >> 16, product_ms & 0xFFFF, product_ls >> 16, product_ls & 0xFFFF),
        "translation": f"{language:04x}{code_page:04x}",
        "table": table.key,
        "strings": {string.key: text(string) for string in table.children},
    }
