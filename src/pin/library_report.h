// What complib-pin finds out about a library file, from its bytes alone: an
// unverified library is never loaded to be looked at.
#pragma once

#include <string>
#include <vector>

#include "native/library_digest.h"
#include "native/native_library.h"

struct LibraryReport {
    std::string path;                      // absolute, or as given when it cannot be resolved
    std::string problem;                   // why the file could not be read; empty when it was
    char digest[digest_text_size] = {};    // when read
    std::string image_problem;             // why it is not a PE32 i386 DLL; empty when it is
    std::vector<std::string> missing_exports;  // of those the tool calls, when it is one
};

// Reads and examines `library` in `folder`. A file this process has not the
// memory to hold is reported as unreadable.
LibraryReport examine_library(const std::string& folder, const NativeLibrary& library);

// True when the file could be read, is a PE32 i386 DLL and has every export the tool calls.
bool is_usable(const LibraryReport& report);
