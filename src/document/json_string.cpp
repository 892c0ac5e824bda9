#include "document/json_string.h"

#include "document/format_character.h"

namespace {

const char hex[] = "0123456789abcdef";

void append_unit(std::string& out, std::uint32_t unit) {
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) {
        out += hex[(unit >> shift) & 0xf];
    }
}

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
    out += '"';
    for (std::size_t at = 0; at < text.size();) {
        const char c = text[at];
        const auto byte = static_cast<unsigned char>(c);
        const EncodedFormatCharacter format = format_character_at(text, at);
        if (format.length > 0) {
            if (format.code > 0xffff) {
                const std::uint32_t above = format.code - 0x10000;
                append_unit(out, 0xd800 + (above >> 10));
                append_unit(out, 0xdc00 + (above & 0x3ff));
            } else {
                append_unit(out, format.code);
            }
            at += format.length;
            continue;
        }
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            append_unit(out, byte);
        } else {
            out += c;
        }
        ++at;
    }
    out += '"';
}
