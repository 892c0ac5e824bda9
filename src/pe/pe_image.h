// Reads what a library file's headers and export table say from its bytes,
// without loading it: the file may be hostile, and an unverified library is
// never loaded.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct PeImage {
    bool is_pe32_i386_dll = false;  // optional header magic 0x10b, machine 0x14c, DLL flag
    std::vector<bool> exported;     // exported[i]: the export table names wanted[i]
};

// The most names an export table may hold: its 16-bit ordinals address no
// more functions than that.
inline constexpr std::size_t most_export_names = 65536;

// Reads the headers and the export table of the PE file held in the `size`
// bytes at `bytes`, reading nothing outside them, in time linear in `size`,
// and finds which of the `wanted` names (in any order) it exports. Of the
// table it keeps nothing else, so what it holds does not grow with the file.
// A PE file of another kind (an executable, a 64-bit library) is read too and
// says so in is_pe32_i386_dll. On a malformed file, or one with more than
// most_export_names names, returns false, with a one-line reason in `problem`.
bool read_pe_image(const unsigned char* bytes, std::size_t size,
                   const std::vector<std::string>& wanted, PeImage& image, std::string& problem);
