#include "audit/page/html_text.h"

#include <cstdio>

#include "document/format_character.h"

namespace {

// The code point of the UTF-8 sequence at `at` and its length, or a length
// of 0 when the bytes there are not one.
struct Decoded {
    std::uint32_t code = 0;
    std::size_t length = 0;
};

Decoded decode(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    std::uint32_t code = 0;
    std::uint32_t least = 0;
    if (lead < 0x80) {
        return {lead, 1};
    }
    if ((lead & 0xe0) == 0xc0) {
        length = 2, code = lead & 0x1f, least = 0x80;
    } else if ((lead & 0xf0) == 0xe0) {
        length = 3, code = lead & 0x0f, least = 0x800;
    } else if ((lead & 0xf8) == 0xf0) {
        length = 4, code = lead & 0x07, least = 0x10000;
    } else {
        return {};
    }
    if (at + length > text.size()) {
        return {};
    }
    for (std::size_t next = 1; next < length; ++next) {
        const auto byte = static_cast<unsigned char>(text[at + next]);
        if ((byte & 0xc0) != 0x80) {
            return {};
        }
        code = code << 6 | (byte & 0x3f);
    }
    if (code < least || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) {
        return {};
    }
    return {code, length};
}

// What the HTML parser takes for an error in the input stream.
bool forbidden(std::uint32_t code) {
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
        const Decoded decoded = decode(text, at);
        if (decoded.length == 0) {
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
            append_code(anchor, "_%02X", static_cast<unsigned char>(c));
        }
    }
    if (occurrence > 1) {
        anchor += "~" + std::to_string(occurrence);
    }
    return anchor;
}
