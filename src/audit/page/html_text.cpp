/*
 * Turns document text into HTML text one decoded character at a time, and into section ids one
 * byte at a time. The ids need no decoding, so a malformed name gets one too.
 */
#include "audit/page/html_text.h"

#include <cstdio>

#include "document/format_character.h"

namespace {

// What the HTML parser takes for an error in the input stream.
bool forbidden(std::uint32_t code) {
    // The last test catches the two final code points of each plane: 0x1ffff & 0xfffe is 0xfffe.
    // Tabs and line breaks lie below 0x20, so they are escaped too.
    return code < 0x20 || (code >= 0x7f && code <= 0x9f) || (code >= 0xfdd0 && code <= 0xfdef) ||
           (code & 0xfffe) == 0xfffe;
}

void append_code(std::string& out, const char* format, unsigned value) {
    char written[16];
    std::snprintf(written, sizeof written, format, value);
    out += written;
}

}  // namespace

std::string html_text(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const EncodedFormatCharacter decoded = utf8_character_at(text, at);
        if (decoded.length == 0) {
            // Consuming a single byte lets decoding resume at the next one and keeps the loop
            // moving.
            append_code(escaped, "\\x%02X", static_cast<unsigned char>(text[at]));
            ++at;
            continue;
        }
        const std::uint32_t code = decoded.code;
        if (forbidden(code) || format_character(code)) {
            if (code < 0x80) {
                append_code(escaped, "\\x%02X", code);
            } else {
                escaped += code_point_escape(code);
            }
        } else if (code == '&') {
            escaped += "&amp;";
        } else if (code == '<') {
            escaped += "&lt;";
        } else if (code == '>') {
            escaped += "&gt;";
        } else if (code == '"') {
            escaped += "&quot;";
        } else if (code == '\'') {
            escaped += "&#39;";
        } else if (code == '\\') {
            // Without the doubling, a name that really contains \x41 would read like an escape.
            escaped += "\\\\";
        } else {
            escaped.append(text.substr(at, decoded.length));
        }
        at += decoded.length;
    }
    return escaped;
}

std::string record_anchor(std::string_view kind, std::string_view name, std::uint32_t occurrence) {
    std::string anchor(kind);
    anchor += '-';
    for (const char c : name) {
        const bool kept = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                          c == '.';
        if (kept) {
            anchor += c;
        } else {
            // The underscore and the tilde are not kept themselves: `_` becomes _5F, so an escape
            // or the ~k suffix cannot be confused with a name's own characters.
            append_code(anchor, "_%02X", static_cast<unsigned char>(c));
        }
    }
    if (occurrence > 1) {
        anchor += "~" + std::to_string(occurrence);
    }
    return anchor;
}
