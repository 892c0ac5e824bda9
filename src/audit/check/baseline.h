// Reads the fingerprints of an earlier check's JSON report.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "audit/check/report.h"

// Reads `file` (opened for binary reading by the caller) to its end; raises
// DocumentError naming `name` and the byte offset for a file that is not a
// check report, or one whose fingerprints are of another scheme. It holds
// the fingerprints alone, and of the keys and texts at most 32 bytes each.
Fingerprints read_baseline(std::FILE* file, const std::string& name);
