// The pinned copy of a tool, written so that no half-written output is ever
// left and no file but the copy's own temporary is ever removed.
#pragma once

#include <windows.h>

#include <string>

#include "pin/tool_pins.h"

// How many names beside the output the temporary may take: the first of
// "<out_path>.complib-pin-<n>.tmp", n from 0, that no file has yet.
inline constexpr int temporary_names = 16;

// The copy's two calls where what other programs do meanwhile shows: a test
// stands in for them. Each fails as the system call does, the reason in
// GetLastError().
struct CopyCalls {
    // Creates the file new, for reading, writing and deleting, shared with no one.
    HANDLE (*create_new)(const char* path);
    // Renames `from` to `to`, replacing what is there, written through.
    BOOL (*replace)(const char* from, const char* to);
};

extern const CopyCalls system_copy_calls;

// Writes out_path, a copy of the tool at tool_path (both absolute) carrying
// `pins`: the copy goes into a file created new beside out_path, is checked,
// and then replaces out_path. False when it cannot be done; the temporary is
// then removed, and out_path and every other file are left as they were.
bool write_pinned_copy(const std::string& tool_path, const ToolPins& pins,
                       const std::string& out_path, const CopyCalls& calls = system_copy_calls);
