/*
 * Appends text with its control characters escaped, either as a quoted JSON string or with quotes
 * and backslashes left alone.
 */
#include "audit/json_string.h"

namespace {

void append_escaped(std::string& out, std::string_view text, bool quotes) {
    static const char hex[] = "0123456789abcdef";
    for (const char c : text) {
        // Unsigned, or a byte from 0x80 up could be negative and pass for a control character.
        const auto byte = static_cast<unsigned char>(c);
        if (quotes && (c == '"' || c == '\\')) {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            out += "\\u00";
            out += hex[byte >> 4];
            out += hex[byte & 0xf];
        } else {
            out += c;
        }
    }
}

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
    out += '"';
    append_escaped(out, text, true);
    out += '"';
}

void append_escaped_controls(std::string& out, std::string_view text) {
    append_escaped(out, text, false);
}
