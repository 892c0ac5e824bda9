// The JSON strings of names in messages and reports: a name holding a format
// character shows it as its code point, so that it cannot read as another.
#pragma once

#include <string>
#include <string_view>

#include "json_writer/json_writer.h"

// The format characters, for a JsonWriter or append_json_string.
EscapedCharacter escaped_format_character(std::string_view text, std::size_t at);

// Appends `text` (UTF-8) as one JSON string, quotes included: the quote, the
// backslash, the control characters and the format characters escaped (a
// reader gets the same text, a person sees where they are), everything
// else as it is.
inline void append_json_string(std::string& out, std::string_view text) {
    append_json_string(out, text, escaped_format_character);
}

inline std::string json_string(std::string_view text) {
    std::string quoted;
    append_json_string(quoted, text);
    return quoted;
}

// A writer of JSON whose strings are spelled so.
class NameJsonWriter : public JsonWriter {
public:
    explicit NameJsonWriter(std::string& out) : JsonWriter(out, escaped_format_character) {}
};
