// Runs one case of the list and compares what its runs give with what it expects.
#pragma once

#include <string>

#include "cases.h"

struct Places {
    std::string kit;       // the kit's folder, which holds selftest.exe
    std::string pin_tool;  // complib-pin.exe beside the kit, from the tool's archive
    std::string scratch;   // this self-test's temporary folder
};

// Runs the case with `temp` as its temporary folder, which exists and is
// empty. Empty when it passed, else what went wrong, in one line.
std::string run_case(const Case& tested, const Places& places, const std::string& temp);
