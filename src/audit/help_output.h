// Writes a command's help or the version to standard output.
#pragma once

#include <cstdio>
#include <string>

#include "audit/audit_status.h"
#include "audit/line_end.h"

// Writes `text`, its lines ended by "\n", with the platform's text line end:
// 0, or 74 when standard output takes not all of it.
inline int print_help(const std::string& text) {
    std::string lines;
    for (const char c : text) {
        lines += c == '\n' ? std::string(text_line_end) : std::string(1, c);
    }
    const bool written = std::fwrite(lines.data(), 1, lines.size(), stdout) == lines.size();
    return std::fflush(stdout) == 0 && written ? audit_same : audit_cannot_write;
}
