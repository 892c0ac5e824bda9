// The pins of a build of complib-dump: read from its resources without
// running any of its code, and written into a copy of it.
#pragma once

#include <string>

#include "native/library_digest.h"
#include "native/native_library.h"

struct ToolPins {
    bool valid[2] = {};                     // cell, parts
    char digest[2][digest_text_size] = {};  // when valid
};

// The two libraries in the order of ToolPins.
extern const NativeLibrary* const pinned_libraries[2];

// Reads the pins of the executable at `path`. False, with a reason, when it
// cannot be read or is not a build of the tool (it holds no pin resources).
bool read_tool_pins(const std::string& path, ToolPins& pins, std::string& problem);

// Writes `pins` into the executable at `path` in place, leaving every other
// resource as it is. False, with a reason, when the update fails.
bool write_tool_pins(const std::string& path, const ToolPins& pins, std::string& problem);
