#include "audit/json_string.h"

#include <cstddef>

namespace {

void append_escaped(std::string& out, std::string_view text, bool quotes) {
    static const char hex[] = "0123456789abcdef";
    std::size_t plain = 0;  // the first byte not yet appended
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const auto byte = static_cast<unsigned char>(c);
        const bool quoted = quotes && (c == '"' || c == '\\');
        if (!quoted && byte >= 0x20) {
            continue;
        }
        out.append(text.data() + plain, i - plain);
        plain = i + 1;
        if (quoted) {
            out += '\\';
            out += c;
        } else {
            out += "\\u00";
            out += hex[byte >> 4];
            out += hex[byte & 0xf];
        }
    }
    out.append(text.data() + plain, text.size() - plain);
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
