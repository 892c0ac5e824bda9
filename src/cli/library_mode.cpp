/*
 * Ties each mode word to its library, its body writer and whether a base unit is written; the
 * lookup returns pointers to constants with static lifetime.
 */
#include "cli/library_mode.h"

#include <cstring>
#include <initializer_list>

#include "records/bodies.h"

namespace {

const LibraryMode cell_mode = {"cell", &cell_library, true, write_cell_body};
const LibraryMode parts_mode = {"parts", &parts_library, false, write_part_body};

}  // namespace

const LibraryMode* find_library_mode(const char* word) {
    for (const LibraryMode* mode : {&cell_mode, &parts_mode}) {
        if (std::strcmp(word, mode->word) == 0) {
            return mode;
        }
    }
    return nullptr;
}
