/*
 * Builds JSON text in the caller's string. Keys and values first go through separate(), which
 * decides from after_key_ and the innermost entry of levels_ whether a comma or a line end is due;
 * the begin and end methods push and pop those entries. Calls must nest properly, since the end
 * methods take the last level to be their own.
 */
#include "json_writer/json_writer.h"

namespace {

const char hex_digits[] = "0123456789abcdef";

void append_unit(std::string& out, std::uint32_t unit) {
    const char escape[] = {'\\', 'u', hex_digits[(unit >> 12) & 0xf], hex_digits[(unit >> 8) & 0xf],
                           hex_digits[(unit >> 4) & 0xf], hex_digits[unit & 0xf]};
    out.append(escape, sizeof escape);
}

}  // namespace

// The bytes between two escapes go in as one piece.
void append_json_string(std::string& out, std::string_view text, ExtraEscapes extra) {
    out += '"';
    // Start of the run not yet copied; each escape first appends that run and then moves plain
    // past itself.
    std::size_t plain = 0;
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        // extra sees only bytes from 0x80 up, and after it declines a character it is asked again
        // at that character's continuation bytes.
        const EscapedCharacter escaped = extra && byte >= 0x80 ? extra(text, at) : EscapedCharacter{};
        if (escaped.length == 0 && byte >= 0x20 && byte != '"' && byte != '\\') {
            ++at;
            continue;
        }
        out.append(text.data() + plain, at - plain);
        if (escaped.length > 0) {
            if (escaped.code > 0xffff) {
                const std::uint32_t above = escaped.code - 0x10000;
                append_unit(out, 0xd800 + (above >> 10));
                append_unit(out, 0xdc00 + (above & 0x3ff));
            } else {
                append_unit(out, escaped.code);
            }
            at += escaped.length;
        } else if (byte < 0x20) {
            append_unit(out, byte);
            ++at;
        } else {
            out += '\\';
            out += static_cast<char>(byte);
            ++at;
        }
        plain = at;
    }
    out.append(text.data() + plain, text.size() - plain);
    out += '"';
}

void JsonWriter::separate() {
    // The key already placed the comma and cleared first, so its value adds nothing.
    if (after_key_) {
        after_key_ = false;
        return;
    }
    if (levels_.empty()) {
        return;
    }
    Level& level = levels_.back();
    if (!level.first) {
        out_ += ',';
    }
    level.first = false;
    if (level.layout == Layout::item_lines) {
        out_ += json_line_end;
    }
}

JsonWriter& JsonWriter::object_begin() {
    separate();
    out_ += '{';
    levels_.push_back(Level{});
    return *this;
}

JsonWriter& JsonWriter::object_end() {
    levels_.pop_back();
    out_ += '}';
    return *this;
}

JsonWriter& JsonWriter::array_begin(Layout layout) {
    separate();
    out_ += '[';
    levels_.push_back(Level{true, layout});
    return *this;
}

JsonWriter& JsonWriter::array_end() {
    // Read before the level is popped; an empty array of this layout gets the line end too, so its
    // brackets stand on two lines.
    if (levels_.back().layout == Layout::item_lines) {
        out_ += json_line_end;
    }
    levels_.pop_back();
    out_ += ']';
    return *this;
}

JsonWriter& JsonWriter::key(std::string_view name) {
    separate();
    append_json_string(out_, name, extra_);
    out_ += ':';
    after_key_ = true;
    return *this;
}

JsonWriter& JsonWriter::value(std::string_view text) {
    separate();
    append_json_string(out_, text, extra_);
    return *this;
}

JsonWriter& JsonWriter::json(std::string_view text) {
    separate();
    out_ += text;
    return *this;
}
