/*
 * Reads and writes the pins as resources of the tool's executable, one for each library, found by
 * the library's pin_resource number.
 */
#include "pin/tool_pins.h"

#include <windows.h>

#include "native/pinned_digest.h"

// The position here is the index into valid and digest, so the order must stay cell, then parts.
const NativeLibrary* const pinned_libraries[2] = {&cell_library, &parts_library};

namespace {

bool has_resource(HMODULE module, const NativeLibrary& library) {
    return FindResourceA(module, MAKEINTRESOURCEA(library.pin_resource), pinned_digest_type) != nullptr;
}

}  // namespace

bool read_tool_pins(const std::string& path, ToolPins& pins, std::string& problem) {
    // As a data file: the loader maps the image and runs none of its code.
    const HMODULE module = LoadLibraryExA(path.c_str(), nullptr,
                                          LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (module == nullptr) {
        problem = "cannot be read as a Windows program";
        return false;
    }
    bool is_tool = false;
    for (int i = 0; i < 2; ++i) {
        // One pin resource is enough to recognise the tool. Whether a digest is valid is kept
        // apart, so a build with an unusable pin can still be shown and pinned anew.
        is_tool = is_tool || has_resource(module, *pinned_libraries[i]);
        pins.valid[i] = read_pinned_digest(module, *pinned_libraries[i], pins.digest[i]);
    }
    FreeLibrary(module);
    if (!is_tool) {
        problem = "is not a build of complib-dump (it holds no pins)";
        return false;
    }
    return true;
}

bool write_tool_pins(const std::string& path, const ToolPins& pins, std::string& problem) {
    // FALSE keeps the existing resources. Updates are only gathered until EndUpdateResourceA
    // writes them.
    const HANDLE update = BeginUpdateResourceA(path.c_str(), FALSE);
    if (update == nullptr) {
        problem = "cannot be updated";
        return false;
    }
    bool ok = true;
    for (int i = 0; i < 2 && ok; ++i) {
        // Both digests are written without looking at valid, so the caller must have filled in
        // both. The cast is there because the parameter is not const.
        ok = UpdateResourceA(update, pinned_digest_type, MAKEINTRESOURCEA(pinned_libraries[i]->pin_resource),
                             pinned_digest_language, const_cast<char*>(pins.digest[i]),
                             pinned_digest_length) != FALSE;
    }
    // Discarded on failure: the file is left as it was.
    if (EndUpdateResourceA(update, ok ? FALSE : TRUE) == FALSE) {
        ok = false;
    }
    if (!ok) {
        problem = "its pins could not be written";
    }
    return ok;
}
