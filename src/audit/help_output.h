// Writes a command's help or the version to standard output.
#pragma once

#include <cstdio>
#include <string>

#include "audit/audit_status.h"

// 0, or 74 when standard output takes not all of it.
inline int print_help(const std::string& text) {
    const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    return std::fflush(stdout) == 0 && written ? audit_same : audit_cannot_write;
}
