// Writes a command's help or the version to standard output.
#pragma once

#include <cstdio>
#include <string>

#include "audit/audit_io.h"
#include "audit/audit_status.h"
#include "audit/line_end.h"

// Writes `text`, its lines ended by "\n", with the platform's text line end:
// 0, or 74 and its line when standard output takes not all of it.
inline int print_help(const std::string& text) {
    std::string lines;
    for (const char c : text) {
        lines += c == '\n' ? std::string(text_line_end) : std::string(1, c);
    }
    const bool written = std::fwrite(lines.data(), 1, lines.size(), stdout) == lines.size();
    if (std::fflush(stdout) != 0 || !written) {
        print_audit_error(write_failed_message(std::nullopt));
        return audit_cannot_write;
    }
    return audit_pass;
}
