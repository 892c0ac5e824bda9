// Splitting one database file line into tokens.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// A mistake in a database file; the reader adds the file and line.
class SyntaxError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Token {
    enum class Kind { word, text, open, close };
    Kind kind;
    std::string_view word;  // as written, for words
    std::string text;       // decoded, for texts
};

// Replaces `tokens` with those of `line`; words view the line's bytes.
void tokenize(std::string_view line, std::vector<Token>& tokens);

// A whole word as a 32-bit int.
std::optional<int> parse_int(std::string_view word);

// 'word', for messages.
std::string quoted(std::string_view word);
