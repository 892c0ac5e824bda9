// Reads what a library file's headers and export table say from its bytes,
// without loading it: the file may be hostile, and an unverified library is
// never loaded.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct PeImage {
    bool is_pe32_i386_dll = false;          // optional header magic 0x10b, machine 0x14c, DLL flag
    std::vector<std::string> export_names;  // in export table order
};

// Reads the headers and the export table of the PE file held in the `size`
// bytes at `bytes`, reading nothing outside them, in time linear in `size`.
// A PE file of another kind (an executable, a 64-bit library) is read too and
// says so in is_pe32_i386_dll. On a malformed file returns false, with a
// one-line reason in `problem`.
bool read_pe_image(const unsigned char* bytes, std::size_t size, PeImage& image,
                   std::string& problem);
