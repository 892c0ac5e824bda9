// The constants of each mode word.
#pragma once

#include "native/native_library.h"
#include "records/dump_context.h"

struct LibraryMode {
    const char* word;
    const NativeLibrary* library;
    bool writes_base_unit;
    void (*write_body)(const DumpContext& context, int record_id);
};

// The mode of a mode word, compared whole and case-sensitively; null for any other word.
const LibraryMode* find_library_mode(const char* word);
