// JSON written as it goes, into a string its owner empties whenever it
// likes: the writer keeps the commas, the nesting and the escaping, and holds
// no tree of the value.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// Every JSON file of the family ends its lines in CR LF, on every platform,
// so that its bytes are the same wherever it is written.
inline constexpr char json_line_end[] = "\r\n";

// A character that a string also writes as \u escapes (a surrogate pair
// above U+FFFF): its code point and the length of its UTF-8; length 0 for
// one written as it is.
struct EscapedCharacter {
    std::uint32_t code = 0;
    std::size_t length = 0;
};
// Which characters, besides the quote, the backslash and the control
// characters, a string escapes: those found at a byte of `text` that is not
// ASCII. Null: none.
using ExtraEscapes = EscapedCharacter (*)(std::string_view text, std::size_t at);

// Appends `text` (UTF-8) as one JSON string, quotes included: the quote and
// the backslash after a backslash, the control characters and the `extra`
// ones as \u escapes in lowercase hexadecimal digits, every other byte as it
// is.
void append_json_string(std::string& out, std::string_view text, ExtraEscapes extra);

class JsonWriter {
public:
    // How an array lays out its items: on the line it starts, or each on a
    // line of its own with the closing bracket on the next.
    enum class Layout : unsigned char { inline_items, item_lines };

    explicit JsonWriter(std::string& out, ExtraEscapes extra = nullptr) : out_(out), extra_(extra) {}

    JsonWriter& object_begin();
    JsonWriter& object_end();
    JsonWriter& array_begin(Layout layout = Layout::inline_items);
    JsonWriter& array_end();
    // The key of an object's member; its value comes next.
    JsonWriter& key(std::string_view name);

    JsonWriter& value(std::string_view text);
    JsonWriter& value(const char* text) { return value(std::string_view(text)); }
    JsonWriter& value(const std::string& text) { return value(std::string_view(text)); }
    JsonWriter& value(bool truth) { return json(truth ? "true" : "false"); }
    template <typename Integer, std::enable_if_t<std::is_integral_v<Integer> && !std::is_same_v<Integer, bool> &&
                                                     !std::is_same_v<Integer, char>,
                                                 int> = 0>
    JsonWriter& value(Integer number) {
        char digits[24];
        return json(std::string_view(digits, static_cast<std::size_t>(
                                                 std::to_chars(digits, digits + sizeof digits, number).ptr - digits)));
    }
    JsonWriter& null() { return json("null"); }
    // A value that is JSON already, as it stands.
    JsonWriter& json(std::string_view text);

    template <typename Value>
    JsonWriter& attribute(std::string_view name, const Value& value_of) {
        key(name);
        return value(value_of);
    }
    // Ends the line of the value written whole.
    void end_document() { out_ += json_line_end; }

private:
    struct Level {
        bool first = true;
        Layout layout = Layout::inline_items;
    };
    // Before a value or a key: the comma after an item, the line before one.
    void separate();

    std::string& out_;
    ExtraEscapes extra_;
    std::vector<Level> levels_;
    bool after_key_ = false;
};
