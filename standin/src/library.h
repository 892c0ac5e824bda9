// Which of the two vendor libraries a module stands in for.
#pragma once

#include <cstdint>

enum class Library : std::uint8_t { cells, parts };

struct LibraryNames {
    const char* file;
    const char* database_class;
    const char* enumerator_class;
};

const LibraryNames& names_of(Library library);

// Defined by the module's own export source (celldb.cpp or partsdb.cpp).
extern const Library this_library;
