// The three commands of complib-pin; each returns its exit status.
#pragma once

#include <string>

#include "pin/pin_status.h"

// Prints the digests the tool at tool_path is pinned to.
PinStatus show_pins(const std::string& tool_path);

// Prints, for each library in folder, its digest, the pin, whether they
// match, whether it is a PE32 i386 DLL and which called exports it lacks.
PinStatus check_libraries(const std::string& folder, const std::string& tool_path);

// Writes out_path, a copy of the tool pinned to the libraries in folder.
PinStatus pin_tool(const std::string& folder, const std::string& tool_path,
                   const std::string& out_path);

// complib-dump.exe in the folder of this program.
std::string tool_beside_this_one();
