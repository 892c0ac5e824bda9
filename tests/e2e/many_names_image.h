// A PE32 i386 DLL whose export table holds as many names as asked, every one
// of them in bounds: all the name pointers are 0, the address of the file's
// first bytes, which read "MZ" and a zero; all the ordinals are 0, of the one
// function. The pointers, the ordinals and the function's address share one
// section of zeros. Only the image's first bytes are not zero, so that a test
// can hold a huge one in memory or write it as a sparse file. Plain C++: the
// fuzzer's seeds are made with it too.
#pragma once

#include <cstdint>
#include <string>

struct ManyNamesImage {
    std::string head;    // the first bytes of the file
    std::uint64_t size;  // of the whole file, zeros after `head`
};

inline ManyNamesImage many_names_image(std::uint32_t name_count) {
    constexpr std::uint32_t header_size = 0x200;
    constexpr std::uint32_t nt = 0x40;
    constexpr std::uint32_t optional = nt + 24;
    constexpr std::uint32_t optional_size = 224;  // 16 data directories
    constexpr std::uint32_t section = optional + optional_size;
    constexpr std::uint32_t export_directory = 0x180;  // in the headers, after the section table
    constexpr std::uint32_t section_rva = 0x1000;
    const auto table_size =
        static_cast<std::uint32_t>((name_count * std::uint64_t{4} + 0x1ff) & ~std::uint64_t{0x1ff});

    std::string head(header_size, '\0');
    const auto put16 = [&head](std::uint32_t at, std::uint32_t value) {
        head[at] = static_cast<char>(value & 0xff);
        head[at + 1] = static_cast<char>(value >> 8 & 0xff);
    };
    const auto put32 = [&put16](std::uint32_t at, std::uint32_t value) {
        put16(at, value & 0xffff);
        put16(at + 2, value >> 16);
    };
    head[0] = 'M';
    head[1] = 'Z';
    put32(0x3c, nt);
    put32(nt, 0x00004550);              // "PE\0\0"
    put16(nt + 4, 0x14c);               // i386
    put16(nt + 6, 1);                   // one section
    put16(nt + 20, optional_size);
    put16(nt + 22, 0x2102);             // executable, 32-bit, DLL
    put16(optional, 0x10b);             // PE32
    put32(optional + 32, section_rva);  // section alignment
    put32(optional + 36, header_size);  // file alignment
    put32(optional + 56, section_rva + table_size);  // size of image
    put32(optional + 60, header_size);
    put32(optional + 92, 16);
    put32(optional + 96, export_directory);
    put32(optional + 100, 40);
    head.replace(section, 6, ".names");
    put32(section + 8, table_size);
    put32(section + 12, section_rva);
    put32(section + 16, table_size);
    put32(section + 20, header_size);
    put32(export_directory + 20, 1);           // functions
    put32(export_directory + 24, name_count);  // names
    put32(export_directory + 28, section_rva);
    put32(export_directory + 32, section_rva);
    put32(export_directory + 36, section_rva);
    return {head, std::uint64_t{header_size} + table_size};
}
