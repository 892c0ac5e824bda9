/*
 * Splits a line into words, brackets and decoded quoted texts, and parses the integers inside
 * words. tokenize walks the line with one position and hands it to decode_text at an opening
 * quote, which returns where to go on. Malformed input throws SyntaxError, except in parse_int,
 * which returns nothing so that its callers can word the message.
 */
#include "database_tokens.h"

#include <algorithm>
#include <charconv>

namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decodes from just after the opening quote; gives the position after the closing one.
std::size_t decode_text(std::string_view line, std::size_t at, std::string& text) {
    while (at < line.size()) {
        const char c = line[at++];
        if (c == '"') {
            return at;
        }
        // Getters hand texts out as const char*, where a zero byte would cut the text short.
        if (c == '\0') {
            throw SyntaxError("texts cannot hold a zero byte");
        }
        if (c != '\\') {
            text += c;
            continue;
        }
        // A backslash at the very end has nothing to escape, so it is reported as a missing
        // closing quote.
        if (at == line.size()) {
            break;
        }
        const char escape = line[at++];
        switch (escape) {
        case '"': text += '"'; break;
        case '\\': text += '\\'; break;
        case 't': text += '\t'; break;
        case 'r': text += '\r'; break;
        case 'n': text += '\n'; break;
        case 'x': {
            // A missing digit gives -1 just like a wrong one. For \x41 the digits are 4 and 1, and
            // 4 * 16 + 1 = 65.
            const int high = at < line.size() ? hex_digit(line[at]) : -1;
            const int low = at + 1 < line.size() ? hex_digit(line[at + 1]) : -1;
            if (high < 0 || low < 0) {
                throw SyntaxError("\\x needs two hex digits");
            }
            if (high == 0 && low == 0) {
                throw SyntaxError("texts cannot hold a zero byte");
            }
            text += static_cast<char>(high * 16 + low);
            at += 2;
            break;
        }
        default:
            throw SyntaxError("unknown escape \\" + std::string(1, escape));
        }
    }
    throw SyntaxError("text without its closing quote");
}

}  // namespace

void tokenize(std::string_view line, std::vector<Token>& tokens) {
    tokens.clear();
    std::size_t at = 0;
    while (at < line.size()) {
        const char c = line[at];
        if (c == ' ' || c == '\t') {
            ++at;
        } else if (c == '#') {
            // This applies right after a word too, but a # within quotes has already been consumed
            // by decode_text.
            break;
        } else if (c == '[' || c == ']') {
            tokens.push_back({c == '[' ? Token::Kind::open : Token::Kind::close, {}, {}});
            ++at;
        } else if (c == '"') {
            Token token{Token::Kind::text, {}, {}};
            at = decode_text(line, at + 1, token.text);
            tokens.push_back(std::move(token));
            // A bracket directly after the quote is refused as well.
            if (at < line.size() && line[at] != ' ' && line[at] != '\t' && line[at] != '#') {
                throw SyntaxError("expected a space after the closing quote");
            }
        } else {
            // The current character is not a delimiter, so the word is not empty and the loop
            // advances; min turns npos into the line's end.
            const std::size_t end = std::min(line.find_first_of(" \t#[]\"", at), line.size());
            if (end < line.size() && line[end] == '"') {
                throw SyntaxError("quote inside the word " + quoted(line.substr(at, end - at)));
            }
            tokens.push_back({Token::Kind::word, line.substr(at, end - at), {}});
            at = end;
        }
    }
}

std::optional<int> parse_int(std::string_view word) {
    int value = 0;
    const char* const end = word.data() + word.size();
    // from_chars accepts a minus but no plus or leading space. Comparing stop with end refuses
    // 12x, and 2147483648 fails as out of range.
    const auto [stop, error] = std::from_chars(word.data(), end, value);
    if (error != std::errc{} || stop != end) {
        return std::nullopt;
    }
    return value;
}

std::string quoted(std::string_view word) {
    return "'" + std::string(word) + "'";
}
