// The pinned copy of a tool, written so that no half-written output is ever
// left and no file but the copy's own temporary is ever removed.
#pragma once

#include <string>

#include "pin/tool_pins.h"
#include "system/placed_file.h"

// How many names beside the output the temporary may take: the first of
// "<out_path>.complib-pin-<n>.tmp", n from 0, that no file has yet.
inline constexpr unsigned long temporary_names = 16;

// Writes out_path, a copy of the tool at tool_path (both absolute, in the
// ANSI code page) carrying `pins`: the copy goes into a file created new
// beside out_path, is checked, and then replaces out_path. False when it
// cannot be done; the temporary is then removed, and out_path and every
// other file are left as they were.
bool write_pinned_copy(const std::string& tool_path, const ToolPins& pins, const std::string& out_path,
                       const PlacedFileCalls& calls = system_placed_file_calls);
