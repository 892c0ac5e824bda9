#include "cli/library_mode.h"

#include <cstring>
#include <initializer_list>

#include "cli/pinned_digests.h"
#include "records/bodies.h"

namespace {

const LibraryMode cell_mode = {
    "cell",
    "\\CellDB40.dll",
    "CellDB",
    "GetCellDBPtr",
    "GetCellEnum",
    "?Next@EnumCellDBCell@@UAGJKPAHPAK@Z",
    "?Release@EnumCellDBCell@@UAGKXZ",
    "GetName",
    pinned_cell_library_digest,
    true,
    write_cell_body,
};

const LibraryMode parts_mode = {
    "parts",
    "\\PartsDB40.dll",
    "PartsDB",
    "GetPartsDBPtr",
    "GetPartEnum",
    "?Next@EnumPartsDBPart@@UAGJKPAHPAK@Z",
    "?Release@EnumPartsDBPart@@UAGKXZ",
    "GetPartNumber",
    pinned_parts_library_digest,
    false,
    write_part_body,
};

}  // namespace

const LibraryMode* find_library_mode(const char* word) {
    for (const LibraryMode* mode : {&cell_mode, &parts_mode}) {
        if (std::strcmp(word, mode->word) == 0) {
            return mode;
        }
    }
    return nullptr;
}
