// The constants of each mode word.
#pragma once

#include "records/dump_context.h"

struct LibraryMode {
    const char* word;
    const char* library_suffix;
    const char* class_name;
    const char* database_export;
    const char* enumerator_getter;
    const char* step_export;
    const char* enumerator_release_export;
    const char* record_name_getter;
    const char* expected_digest;
    bool writes_base_unit;
    void (*write_body)(const DumpContext& context, int record_id);
};

// The mode of a mode word, compared whole and case-sensitively; null for any other word.
const LibraryMode* find_library_mode(const char* word);
