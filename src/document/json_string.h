#pragma once

#include <string>
#include <string_view>

// Appends `text` (UTF-8) as one JSON string, quotes included: the quote, the
// backslash, the control characters and the format characters escaped (a
// reader gets the same text, a person sees where they are), everything
// else as it is.
void append_json_string(std::string& out, std::string_view text);

inline std::string json_string(std::string_view text) {
    std::string quoted;
    append_json_string(quoted, text);
    return quoted;
}
