"""Names in the export table of a 32-bit Windows library file."""

import struct


def export_names(path):
    with open(path, "rb") as file:
        image = file.read()
    if image[:2] != b"MZ":
        return None
    header = struct.unpack_from("<I", image, 0x3C)[0]
    if image[header:header + 4] != b"PE\0\0":
        return None
    section_count = struct.unpack_from("<H", image, header + 6)[0]
    optional_size = struct.unpack_from("<H", image, header + 20)[0]
    optional = header + 24
    export_rva = struct.unpack_from("<I", image, optional + 96)[0]
    sections = [struct.unpack_from("<8sIIII", image, optional + optional_size + 40 * i)
                for i in range(section_count)]

    def offset(rva):
        for _, virtual_size, address, raw_size, raw_offset in sections:
            if address <= rva < address + max(virtual_size, raw_size):
                return rva - address + raw_offset
        raise ValueError("address outside every section")

    if export_rva == 0:
        return set()
    directory = offset(export_rva)
    name_count, _, names_rva = struct.unpack_from("<III", image, directory + 24)
    names = set()
    for i in range(name_count):
        start = offset(struct.unpack_from("<I", image, offset(names_rva) + 4 * i)[0])
        names.add(image[start:image.index(b"\0", start)].decode("ascii"))
    return names
