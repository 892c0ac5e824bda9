/*
 * Turns the bytes of a database file into a Database. read_database loads the whole file, then a
 * Reader splits it into lines and tokens, picks a branch by the first word and takes the remaining
 * tokens from left to right through the cursor next_. Helpers report a mistake by throwing
 * SyntaxError, which read catches in one place to add the path and line number and end the
 * process. A repeated getter line replaces the earlier one, while records lines add up.
 */
#include "database_reader.h"

#include <windows.h>

#include <climits>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "abort.h"
#include "database_tokens.h"

namespace {

// Far above any real library, low enough to keep a mistyped range from
// exhausting the address space.
constexpr std::uint64_t max_list_size = 1 << 24;

// Reads a database file's lines, in order, into a Database.
class Reader {
public:
    // The path and the database are held by pointer and reference, so both must outlive the
    // Reader.
    Reader(const char* path, Library library, Database& database)
        : path_(path), library_(library), database_(database) {}

    void read(std::string_view content);

private:
    void read_line(std::string_view line);

    void read_global(std::string_view keyword);
    void read_getter(const MethodInfo& method);
    void read_generate();
    void require_library(std::string_view what, Library owner);
    void read_text_payload(std::uint64_t key, long result);
    void read_list_payload(std::uint64_t key, long result);

    bool at_end() const { return next_ == tokens_.size(); }
    // The reference points into tokens_ and holds until the next line is tokenized.
    const Token& take(const char* what);
    std::string_view take_word(const char* what);
    bool take_if_word(std::string_view word);
    void expect_end();
    int take_int(const char* what);
    long take_result() { return take_int("a result"); }
    std::optional<int> take_int_or_dash(const char* what);
    IdRange take_item();
    // Items up to the closing bracket, or to the end of the line.
    std::vector<IdRange> take_items(bool bracketed, std::uint64_t& size);

    const char* path_;
    Library library_;
    Database& database_;
    unsigned line_number_ = 0;
    // Word tokens view the content given to read, which must stay alive meanwhile. The vector is
    // reused from line to line.
    std::vector<Token> tokens_;
    // Index of the first token not yet taken; it equals tokens_.size() at the end of the line.
    std::size_t next_ = 0;
};

void Reader::read(std::string_view content) {
    // A UTF-8 byte order mark would otherwise stick to the first keyword and make it unknown.
    if (content.substr(0, 3) == "\xEF\xBB\xBF") {
        content.remove_prefix(3);
    }
    while (!content.empty()) {
        const std::size_t end = content.find('\n');
        std::string_view line = content.substr(0, end);
        // A last line without a newline gives npos, and npos + 1 wraps to 0, which would remove
        // nothing and loop forever.
        content.remove_prefix(end == std::string_view::npos ? content.size() : end + 1);
        // The tokenizer does not treat a carriage return as a separator, so it would become part
        // of the last word.
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        // Counted before parsing and for blank lines too, so messages give the line number an
        // editor shows.
        ++line_number_;
        try {
            read_line(line);
        } catch (const SyntaxError& error) {
            abort_stand_in(std::string(path_) + ":" + std::to_string(line_number_) + ": " +
                           error.what());
        }
    }
}

void Reader::read_line(std::string_view line) {
    tokenize(line, tokens_);
    next_ = 0;
    // Blank lines and lines holding just a comment end here.
    if (at_end()) {
        return;
    }
    const std::string_view keyword = take_word("a keyword");
    // Method names are tried first, so a global keyword that find_method also knew would not reach
    // read_global.
    if (const MethodInfo* method = find_method(keyword)) {
        read_getter(*method);
    } else {
        read_global(keyword);
    }
}

void Reader::read_global(std::string_view keyword) {
    if (keyword == "Loader") {
        database_.loader_result = take_result();
    } else if (keyword == "GetCellEnum" || keyword == "GetPartEnum") {
        require_library(keyword, keyword == "GetCellEnum" ? Library::cells : Library::parts);
        database_.enumerator_result = take_result();
        // Without the word null the flag goes back to false, so a repeated line replaces both
        // parts of the earlier one.
        database_.enumerator_null = take_if_word("null");
    } else if (keyword == "Next") {
        const int call = take_int("a call number");
        // Zero or a negative number, converted to unsigned long, would make a key that does not
        // match the 1-based numbering.
        if (call < 1) {
            throw SyntaxError("Next call numbers start at 1");
        }
        database_.next_results[static_cast<unsigned long>(call)] = take_result();
    } else if (keyword == "GetCellDBBaseUnit") {
        require_library(keyword, Library::cells);
        database_.base_unit_result = take_result();
        database_.base_unit = take_int_or_dash("a unit code");
    } else if (keyword == "records") {
        // The total is not used: ranges are stored as ranges, so 1..2000000000 takes one entry and
        // the list limit does not apply.
        std::uint64_t size = 0;
        const std::vector<IdRange> items = take_items(false, size);
        if (items.empty()) {
            throw SyntaxError("records needs at least one id");
        }
        // Several records lines are joined in file order, and repeated ids are kept.
        database_.records.insert(database_.records.end(), items.begin(), items.end());
    } else if (keyword == "generate") {
        read_generate();
    } else {
        throw SyntaxError("unknown keyword " + quoted(keyword));
    }
    // The branches above take just the tokens they know, so whatever is left over is a mistake.
    expect_end();
}

void Reader::read_generate() {
    const std::string_view kind = take_word("cells or parts");
    if (kind != "cells" && kind != "parts") {
        throw SyntaxError("generate makes cells or parts, not " + quoted(kind));
    }
    const bool cells = kind == "cells";
    require_library("generate " + std::string(kind), cells ? Library::cells : Library::parts);
    // A second line would replace the counts but append another run to the records, leaving the
    // two out of step.
    if (cells ? database_.generated_cells.has_value() : database_.generated_parts.has_value()) {
        throw SyntaxError("generate " + std::string(kind) + " given twice");
    }
    // Gives 64 bits, so that the products below can be compared with their limits before anything
    // is narrowed to int.
    const auto count = [this](const char* what) {
        const int value = take_int(what);
        if (value < 0) {
            throw SyntaxError(std::string(what) + " cannot be negative");
        }
        return std::int64_t{value};
    };
    // These counts become the lengths of generated lists, so they share the limit of written ones,
    // 1 << 24 = 16777216.
    const auto list_length = [&](const char* what) {
        const std::int64_t value = count(what);
        if (static_cast<std::uint64_t>(value) > max_list_size) {
            throw SyntaxError(std::string(what) + " is above " + std::to_string(max_list_size));
        }
        return static_cast<int>(value);
    };
    const auto within_ids = [](std::int64_t ids, std::int64_t limit, const char* what) {
        if (ids > limit) {
            throw SyntaxError(std::string("the generated ") + what + " would be more than " +
                              std::to_string(limit));
        }
    };
    const std::int64_t records = count("the record count");
    if (cells) {
        // The limit for pins is INT_MAX / 10 = 214748364. A million cells with 214 pins each pass
        // with 214000000, while 215 pins each are refused.
        const int pins = list_length("the pins per cell");
        // Pin locations are x = 10 * pin id.
        within_ids(records * pins, INT_MAX / 10, "pins");
        database_.generated_cells = GeneratedCells{static_cast<int>(records), pins};
    } else {
        const int properties = list_length("the properties per part");
        const int symbols = list_length("the symbols per part");
        // The order of the checks below matters. records * symbols stays under 2^55, and once it
        // is known to fit an int, multiplying by pins stays under 2^55 as well; multiplying all
        // three unchecked could overflow 64 bits.
        const int pins = list_length("the pins per symbol");
        within_ids(records * properties, INT_MAX, "properties");
        within_ids(records * symbols, INT_MAX, "symbols");
        within_ids(records * symbols * pins, INT_MAX, "symbol pins");
        database_.generated_parts =
            GeneratedParts{static_cast<int>(records), properties, symbols, pins};
    }
    // The generated ids join the enumeration at this line's place among the records lines. Zero
    // records add no range, since 1..0 would be an empty one.
    if (records > 0) {
        database_.records.push_back({1, static_cast<int>(records)});
    }
}

void Reader::read_getter(const MethodInfo& method) {
    require_library(method.name, method.library);
    const int id = take_int("an id");
    const long result = take_result();
    // Two lines with the same method and id share this key, so the later payload overwrites the
    // earlier.
    const std::uint64_t key = Database::key(method.method, id);
    switch (method.shape) {
    case Shape::text:
        read_text_payload(key, result);
        break;
    case Shape::list:
        read_list_payload(key, result);
        break;
    case Shape::integer:
        database_.integers[key] = IntReply{result, take_int_or_dash("a value")};
        break;
    case Shape::pair:
        if (take_if_word("null")) {
            database_.pairs[key] = PairReply{result, false, 0, 0};
        } else {
            // Taking a token moves the cursor, so x has to be taken before y to match the order in
            // the file.
            const int x = take_int("x");
            database_.pairs[key] = PairReply{result, true, x, take_int("y")};
        }
        break;
    case Shape::property: {
        // Either id may be a dash, which stores it as absent while the result still counts.
        const std::optional<int> registry_id = take_int_or_dash("a registry id");
        database_.properties[key] =
            PropertyReply{result, registry_id, take_int_or_dash("a value id")};
        break;
    }
    }
    expect_end();
}

// Stops a file written for one library from being read by the other at the first line that names
// something the other owns.
void Reader::require_library(std::string_view what, Library owner) {
    if (owner != library_) {
        throw SyntaxError(quoted(what) + " belongs to " + names_of(owner).file + ", not " +
                          names_of(library_).file);
    }
}

// The bare word null means no text, while a quoted "null" is a text of four letters.
void Reader::read_text_payload(std::uint64_t key, long result) {
    const Token& token = take("a quoted text or null");
    if (token.kind == Token::Kind::text) {
        database_.texts[key] = StoredText{result, token.text};
    } else if (token.kind == Token::Kind::word && token.word == "null") {
        database_.texts[key] = StoredText{result, std::nullopt};
    } else {
        throw SyntaxError("expected a quoted text or null");
    }
}

void Reader::read_list_payload(std::uint64_t key, long result) {
    // An optional count= sets the reported count apart from the list: count=2 [ 1..5 ] stores a
    // count of 2 with five ids.
    std::optional<int> count;
    if (!at_end() && tokens_[next_].kind == Token::Kind::word &&
        tokens_[next_].word.substr(0, 6) == "count=") {
        const std::string_view word = tokens_[next_++].word.substr(6);
        count = parse_int(word);
        if (!count) {
            throw SyntaxError("expected an int after count=, found " + quoted(word));
        }
    }
    // Without a list there is nothing to compare the count with, so any int is accepted, and 0 is
    // used when none was given.
    if (take_if_word("null")) {
        database_.lists[key] = StoredList{result, count.value_or(0), std::nullopt};
        return;
    }
    if (take("[ or null").kind != Token::Kind::open) {
        throw SyntaxError("expected [ or null");
    }
    std::uint64_t size = 0;
    std::vector<IdRange> items = take_items(true, size);
    // A larger count would announce ids that the list does not have. Smaller, zero and negative
    // counts are stored as written.
    if (count && *count > 0 && static_cast<std::uint64_t>(*count) > size) {
        throw SyntaxError("count=" + std::to_string(*count) + " is more than the " +
                          std::to_string(size) + " ids listed");
    }
    // The cast cannot overflow, because take_items has kept a bracketed list within max_list_size.
    database_.lists[key] =
        StoredList{result, count.value_or(static_cast<int>(size)), std::move(items)};
}

const Token& Reader::take(const char* what) {
    if (at_end()) {
        throw SyntaxError(std::string("expected ") + what + " at the end of the line");
    }
    return tokens_[next_++];
}

std::string_view Reader::take_word(const char* what) {
    const Token& token = take(what);
    if (token.kind != Token::Kind::word) {
        throw SyntaxError(std::string("expected ") + what);
    }
    return token.word;
}

// A mismatch takes nothing, so callers can try an optional word and then read the same token as
// something else.
bool Reader::take_if_word(std::string_view word) {
    if (!at_end() && tokens_[next_].kind == Token::Kind::word && tokens_[next_].word == word) {
        ++next_;
        return true;
    }
    return false;
}

void Reader::expect_end() {
    if (at_end()) {
        return;
    }
    const Token& extra = tokens_[next_];
    switch (extra.kind) {
    case Token::Kind::word: throw SyntaxError("unexpected " + quoted(extra.word));
    case Token::Kind::text: throw SyntaxError("unexpected text");
    case Token::Kind::open: throw SyntaxError("unexpected [");
    case Token::Kind::close: throw SyntaxError("unexpected ]");
    }
}

int Reader::take_int(const char* what) {
    const std::string_view word = take_word(what);
    const std::optional<int> value = parse_int(word);
    if (!value) {
        throw SyntaxError(std::string("expected ") + what + " (a 32-bit int), found " +
                          quoted(word));
    }
    return *value;
}

std::optional<int> Reader::take_int_or_dash(const char* what) {
    // The dash must be the whole word, so -5 still reaches take_int as a number.
    if (take_if_word("-")) {
        return std::nullopt;
    }
    return take_int(what);
}

IdRange Reader::take_item() {
    const std::string_view word = take_word("an id or a..b");
    // Splits at the first pair of dots: 3..7 gives 3 and 7, and -5..-1 gives -5 and -1. In 1...3
    // the second part is .3, which does not parse and is refused below.
    const std::size_t dots = word.find("..");
    if (dots == std::string_view::npos) {
        if (const std::optional<int> id = parse_int(word)) {
            return {*id, *id};
        }
    } else {
        const std::optional<int> first = parse_int(word.substr(0, dots));
        const std::optional<int> last = parse_int(word.substr(dots + 2));
        if (first && last) {
            // IdRange would treat a descending pair as empty and lose the ids silently; equal ends
            // are a range of one id.
            if (*first > *last) {
                throw SyntaxError("the range " + quoted(word) + " must ascend");
            }
            return {*first, *last};
        }
    }
    throw SyntaxError("expected an id or a..b, found " + quoted(word));
}

// Adds to size without resetting it, so callers start it at zero. Brackets also decide what ends
// the list and whether the limit applies.
std::vector<IdRange> Reader::take_items(bool bracketed, std::uint64_t& size) {
    std::vector<IdRange> items;
    while (true) {
        if (bracketed) {
            if (at_end()) {
                throw SyntaxError("list without its closing ]");
            }
            if (tokens_[next_].kind == Token::Kind::close) {
                ++next_;
                return items;
            }
        } else if (at_end()) {
            return items;
        }
        items.push_back(take_item());
        // A range counts by its length, so 1..5 adds 5, and ids listed twice count twice.
        size += static_cast<std::uint64_t>(items.back().size());
        if (bracketed && size > max_list_size) {
            throw SyntaxError("a list holds at most " + std::to_string(max_list_size) + " ids");
        }
    }
}

std::optional<std::string> read_file(const char* path) {
    // Sharing write access lets the open succeed while another process has the file open for
    // writing.
    const HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    std::string content;
    char chunk[65536];
    DWORD got = 0;
    BOOL ok = TRUE;
    // The end of the file is a successful read of zero bytes, so ok still tells it from a failure
    // after the loop.
    while ((ok = ReadFile(file, chunk, sizeof chunk, &got, nullptr)) && got > 0) {
        content.append(chunk, got);
    }
    CloseHandle(file);
    // A failed read discards the part already read, so a truncated file is not parsed as if it
    // were whole.
    if (!ok) {
        return std::nullopt;
    }
    return content;
}

}  // namespace

std::optional<Database> read_database(const char* path, Library library) {
    const std::optional<std::string> content = read_file(path);
    if (!content) {
        return std::nullopt;
    }
    Database database;
    // The words view content, which outlives the Reader here. Texts are copied into the Database,
    // so the result does not depend on content afterwards.
    Reader(path, library, database).read(*content);
    return database;
}
