// Reads the fingerprints of an earlier check's JSON report.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "audit/check/report.h"

// At most this many findings, and no text longer than this.
inline constexpr std::size_t baseline_finding_limit = 1048576;
inline constexpr std::size_t baseline_text_limit = 1048576;

// Reads `file` (opened for binary reading by the caller) to its end; raises
// DocumentError naming `name` and the byte offset for a file that is not a
// check report.
Fingerprints read_baseline(std::FILE* file, const std::string& name);
