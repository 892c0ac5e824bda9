// A JSON file read whole by one of Boost.JSON's basic_parser: fed in chunks,
// then read to its end, where only JSON's white space may follow its value;
// the limits every reader holds to; and the advice for a file that its
// first bytes show saved re-encoded.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include <boost/json/basic_parser.hpp>

#include "document/chunk_feeder.h"

// The longest text and the longest array any reader takes.
inline constexpr std::size_t json_text_limit = std::size_t{1} << 20;
inline constexpr std::size_t json_array_limit = 100000;

// The reason for a parser's error of a limit above; null for another error.
const char* json_limit_reason(const boost::json::error_code& ec);

// The reason for an object that gives `key` twice: "\"findings\" is given twice".
std::string key_given_twice(std::string_view key);

// A kind of file, as the advice names it and what makes or takes it:
// {"document", "complib-dump writes"}.
struct JsonFileKind {
    const char* what;
    const char* made;
};

struct ReencodedStart {
    const char* reason;
    std::string consequence;
};

// Why a file that the parser refused at `failed_at` is no JSON of ours when
// `first`, its first bytes (up to 3), show a byte order mark or UTF-16; none
// when they do not.
std::optional<ReencodedStart> reencoded_start(std::string_view first, std::uint64_t failed_at,
                                              const JsonFileKind& kind);

// Feeds `file` (opened for binary reading, where it stands) to `parser`.
// `refused(offset, first, ec)` must raise: it is called where the parser
// stops, `first` the file's first bytes (up to 3); `after(offset)` must
// raise too, at the first byte after the value that is not white space.
template <class Parser, class Refused, class After>
void feed_json_file(std::FILE* file, const std::string& name, Parser& parser, Refused refused, After after) {
    ChunkFeeder chunks(file, name, 64 * 1024, 0);
    std::string first;
    while (true) {
        const ChunkFeeder::Piece piece = chunks.next(nullptr);
        const std::size_t size = static_cast<std::size_t>(piece.end - piece.begin);
        first.append(piece.begin, std::min(size, 3 - first.size()));
        std::size_t at = 0;
        if (!parser.done()) {
            boost::json::error_code ec;
            at = parser.write_some(size != 0, piece.begin, size, ec);
            if (ec) {
                refused(chunks.offset_of(piece.begin) + at, first, ec);
            }
        }
        for (; parser.done() && at < size; ++at) {
            if (std::string_view(" \t\r\n").find(piece.begin[at]) == std::string_view::npos) {
                after(chunks.offset_of(piece.begin) + at);
            }
        }
        if (size == 0) {
            return;
        }
        chunks.fed(piece.end);
    }
}
