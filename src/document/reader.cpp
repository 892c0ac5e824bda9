#include "document/reader.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

#include <boost/json/detail/utf8.hpp>

#define XXH_INLINE_ALL
#include <xxhash.h>

#include "document/shape.h"

namespace {

constexpr std::size_t chunk_size = 64 * 1024;

// Where the stream stands, and seeking, with 64-bit offsets.
std::uint64_t position_of(std::FILE* file) {
#ifdef _WIN32
    const long long position = _ftelli64(file);
#else
    const long long position = ftello(file);
#endif
    return position < 0 ? 0 : static_cast<std::uint64_t>(position);
}

bool seek(std::FILE* file, std::uint64_t offset) {
#ifdef _WIN32
    return _fseeki64(file, static_cast<long long>(offset), SEEK_SET) == 0;
#else
    return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
#endif
}

// The first `byte` in [begin, end), or `end`: two machine words a step,
// since the search passes over the whole file (the C runtime's memchr under
// Wine takes one byte a step).
const char* find_byte(const char* begin, const char* end, char byte) {
    using Word = std::uintptr_t;
    constexpr Word ones = ~Word{0} / 0xFF;
    constexpr Word highs = ones << 7;
    const Word pattern = ones * static_cast<unsigned char>(byte);
    const char* p = begin;
    for (; end - p >= static_cast<std::ptrdiff_t>(2 * sizeof(Word)); p += 2 * sizeof(Word)) {
        Word first;
        Word second;
        std::memcpy(&first, p, sizeof first);
        std::memcpy(&second, p + sizeof(Word), sizeof second);
        first ^= pattern;
        second ^= pattern;
        if ((((first - ones) & ~first) | ((second - ones) & ~second)) & highs) {
            break;
        }
    }
    while (p != end && *p != byte) {
        ++p;
    }
    return p;
}

// Where `word` begins if it ends at `end` (not before `begin`), else null;
// null for a null `end`.
template <std::size_t N>
const char* before(const char* begin, const char* end, const char (&word)[N]) {
    constexpr std::ptrdiff_t size = N - 1;
    if (end == nullptr || end - begin < size) {
        return nullptr;
    }
    for (std::ptrdiff_t i = 0; i < size; ++i) {
        if (end[i - size] != word[i]) {
            return nullptr;
        }
    }
    return end - size;
}

// Where a run of at least one digit or minus that ends at `end` begins,
// else null.
const char* before_digits(const char* begin, const char* end) {
    if (end == nullptr) {
        return nullptr;
    }
    const char* p = end;
    while (p != begin && ((p[-1] >= '0' && p[-1] <= '9') || p[-1] == '-')) {
        --p;
    }
    return p != end ? p : nullptr;
}

// Where the opening quote of a text of at most 64 bytes without escapes
// whose closing quote is at `end` is, else null.
const char* before_text(const char* begin, const char* end) {
    if (end == nullptr) {
        return nullptr;
    }
    for (const char* p = end; p != begin && end - p <= 64;) {
        --p;
        if (*p == '\\') {
            return nullptr;
        }
        if (*p == '"') {
            return p;
        }
    }
    return nullptr;
}

// Whether the "]" at `close`, with the bytes before it from `begin` on,
// ends no record's last array, so that the next piece would end at a "]"
// again and the parser may go on past this one with nothing it reports
// changed. A record's last array ("pins", "symbols") is an array of objects,
// so its "]" follows a "}", its "[" or space: any other byte before the "]"
// (a pin's `"xy_raw":[x,y]`) shows it is not that one. After a "}", the
// bytes before show an inner array as the dump writes it: a symbol's pins
// ending `"ordinal":n}]` or a part's properties ending `"value":"text"}}]`
// or `"value":null}}]`. Such a "]" is outside every text: the quote after
// the member's name has no backslash before it, so either it ends the name,
// or the name stands unquoted, which the parser refuses before the "]"; and
// the elements of "pins" and "symbols" end otherwise.
bool ends_inner_array(const char* begin, const char* close) {
    if (close == begin) {
        return false;
    }
    const char last = close[-1];
    if (last != '}' && last != '[' && last != ' ' && last != '\t' && last != '\n' && last != '\r') {
        return true;
    }
    if (before(begin, before_digits(begin, before(begin, close, "}")), "\"ordinal\":") != nullptr) {
        return true;
    }
    const char* const getter_end = before(begin, close, "}}");
    if (before(begin, before(begin, getter_end, "null"), "\"value\":") != nullptr) {
        return true;
    }
    const char* const text = before_text(begin, before(begin, getter_end, "\""));
    return text != nullptr && before(begin, text + 1, "\"value\":\"") != nullptr;
}

// The end of the next piece: just after the first of `cuts` in [begin, end),
// or `end`; within a record, not at the end of an inner array.
const char* piece_end(const char* begin, const char* end, const char* cuts) {
    if (cuts[1] == '\0') {
        const char* found = find_byte(begin, end, cuts[0]);
        while (cuts[0] == ']' && found != end && ends_inner_array(begin, found)) {
            found = find_byte(found + 1, end, cuts[0]);
        }
        return found != end ? found + 1 : end;
    }
    for (const char* p = begin; p != end; ++p) {
        if (std::strchr(cuts, *p) != nullptr && *p != '\0') {
            return p + 1;
        }
    }
    return end;
}

// Whether the bytes at `p` begin a well-formed UTF-8 sequence, by the
// parser's own table.
bool begins_utf8_character(const char* p, const char* end) {
    boost::json::detail::utf8_sequence sequence;
    sequence.save(p, static_cast<std::size_t>(end - p));
    return sequence.complete() && sequence.valid();
}

const char* const cut_short_reason = "document cut short";
const char* const cut_short_consequence = "the dump did not complete";

struct HashStateDeleter {
    void operator()(XXH3_state_t* state) const { XXH3_freeState(state); }
};

// A record's bytes come in one or more pieces: the first ends with its "{",
// the last with its "}".
class RecordHash {
public:
    RecordHash() : state_(XXH3_createState()) {
        if (!state_) {
            throw std::bad_alloc();
        }
    }

    void begin(const char* open_brace) {
        XXH3_128bits_reset(state_.get());
        add(open_brace, open_brace + 1);
    }
    void add(const char* begin, const char* end) {
        XXH3_128bits_update(state_.get(), begin, static_cast<std::size_t>(end - begin));
    }
    RecordDigest digest() const {
        const XXH128_hash_t hash = XXH3_128bits_digest(state_.get());
        return RecordDigest{hash.low64, hash.high64};
    }

private:
    std::unique_ptr<XXH3_state_t, HashStateDeleter> state_;
};

// One parse of a file: its chunks, cut into the pieces the handler asks for
// and fed to the parser.
class Parse {
public:
    Parse(std::FILE* file, std::string name, std::optional<DocumentMode> record_alone,
          std::uint64_t start, RecordDigests digests = RecordDigests::skipped)
        : file_(file),
          name_(std::move(name)),
          chunk_(chunk_size),
          chunk_offset_(start),
          parser_(make_shape_parser(record_alone)) {
        if (digests == RecordDigests::taken) {
            hash_.emplace();
        }
    }

    ShapeHandler& shape() { return parser_->handler(); }
    const RecordDigest& record_digest() const { return digest_; }
    std::FILE* file() const { return file_; }
    const std::string& name() const { return name_; }
    // Where the file stands after the bytes read so far.
    std::uint64_t read_end() const { return chunk_offset_ + end_; }

    [[noreturn]] void fail(std::uint64_t offset, const std::string& reason,
                           const std::string& consequence = std::string()) const {
        throw DocumentError(name_, offset, reason, consequence);
    }

    // Feeds the next piece; a file that ends before `until` is cut short.
    template <class Done>
    void feed_until(Done until) {
        while (!until()) {
            if (!feed()) {
                fail(chunk_offset_ + end_, cut_short_reason, cut_short_consequence);
            }
        }
    }

    // After the document: nothing but its line end.
    void check_line_end() {
        const std::uint64_t document_end = chunk_offset_ + begin_;
        std::string rest;
        while (rest.size() < 3 && (begin_ != end_ || refill())) {
            rest += chunk_[begin_++];
        }
        std::size_t line_end = 0;
        if (rest.compare(0, 2, "\r\n") == 0) {
            line_end = 2;
        } else if (rest.compare(0, 1, "\n") == 0) {
            line_end = 1;
        }
        if (rest.size() != line_end) {
            fail(document_end + line_end, "data after the document");
        }
    }

private:
    bool refill() {
        chunk_offset_ += end_;
        begin_ = 0;
        end_ = std::fread(chunk_.data(), 1, chunk_.size(), file_);
        if (end_ == 0 && std::ferror(file_)) {
            fail(chunk_offset_, "read failed");
        }
        return end_ != 0;
    }

    bool feed() {
        if (begin_ == end_ && !refill()) {
            return false;
        }
        const char* const begin = chunk_.data() + begin_;
        const char* const end = piece_end(begin, chunk_.data() + end_, shape().cut_bytes());
        const std::uint64_t offset = chunk_offset_ + begin_;
        shape().piece(offset, offset + static_cast<std::uint64_t>(end - begin));
        const bool in_record = shape().record_open();
        boost::json::error_code ec;
        const std::size_t used = feed_shape_parser(*parser_, begin, static_cast<std::size_t>(end - begin), ec);
        if (ec) {
            refuse(begin, used, end, ec);
        }
        if (hash_) {
            hash_piece(in_record, begin, end);
        }
        for (const char* p = end - std::min<std::ptrdiff_t>(end - begin, 3); p != end; ++p) {
            last_bytes_[0] = last_bytes_[1];
            last_bytes_[1] = last_bytes_[2];
            last_bytes_[2] = *p;
        }
        begin_ = static_cast<std::size_t>(end - chunk_.data());
        return true;
    }

    void hash_piece(bool in_record, const char* begin, const char* end) {
        if (in_record) {
            hash_->add(begin, end);
        } else if (shape().record_open()) {
            hash_->begin(end - 1);
        }
        if (shape().record_ready()) {
            digest_ = hash_->digest();
        }
    }

    [[noreturn]] void refuse(const char* begin, std::size_t used, const char* end,
                             const boost::json::error_code& ec) const {
        const std::uint64_t offset = chunk_offset_ + begin_ + used;
        if (!shape_reason().empty()) {
            fail(offset, shape_reason(), parser_->handler().consequence());
        }
        if (ec == boost::json::error::string_too_large) {
            fail(offset, "a text longer than 1048576 bytes");
        }
        if (ec == boost::json::error::array_too_large) {
            fail(offset, "an array of more than 100000 elements");
        }
        if (ec == boost::json::error::key_too_large) {
            fail(offset, "unexpected member");
        }
        if (used == 0) {
            // A sequence begun before the piece fails at the piece's first
            // byte: the offset is the sequence's first byte.
            for (std::size_t back = 1; back <= last_bytes_.size(); ++back) {
                const char* const first = last_bytes_.data() + last_bytes_.size() - back;
                const unsigned char byte = static_cast<unsigned char>(*first);
                if (byte >= 0xC0) {
                    boost::json::detail::utf8_sequence sequence;
                    sequence.save(first, back);
                    if (!sequence.complete()) {
                        fail(offset - back, "not UTF-8");
                    }
                }
                if (byte < 0x80 || byte >= 0xC0) {
                    break;
                }
            }
        }
        const char* const at = begin + used;
        const bool invalid_here = at != end && (*at & 0x80) != 0 && !begins_utf8_character(at, end);
        fail(offset, invalid_here ? "not UTF-8" : "not JSON");
    }

    const std::string& shape_reason() const { return parser_->handler().reason(); }

    std::FILE* file_;
    std::string name_;
    std::vector<char> chunk_;
    std::uint64_t chunk_offset_;  // of chunk_[0] in the file
    std::size_t begin_ = 0;       // the first byte not yet fed
    std::size_t end_ = 0;
    std::array<char, 3> last_bytes_{};  // the last bytes fed, the latest last
    std::unique_ptr<ShapeParser> parser_;
    std::optional<RecordHash> hash_;
    RecordDigest digest_;
};

const char* mode_name(DocumentMode mode) { return mode == DocumentMode::cell ? "cell" : "parts"; }

template <class Record>
Record read_record_at(std::FILE* file, const std::string& name, std::uint64_t offset,
                      DocumentMode mode) {
    Parse parse(file, name, mode, offset);
    if (!seek(file, offset)) {
        parse.fail(offset, "read failed");
    }
    ShapeHandler& shape = parse.shape();
    parse.feed_until([&] { return shape.record_ready(); });
    Record record;
    shape.take(record);
    return record;
}

}  // namespace

struct DocumentReader::State {
    State(std::FILE* file, std::string name, RecordDigests digests)
        : parse(file, std::move(name), std::nullopt, position_of(file), digests) {}

    // With a mode, the records must be of that mode, and are built.
    template <class Record>
    bool next(Record& record, std::optional<DocumentMode> mode);
    template <class Record>
    void last_record(Record& record, DocumentMode mode);

    Parse parse;
    bool finished = false;
};

DocumentReader::DocumentReader(std::FILE* file, std::string name, RecordDigests digests)
    : state_(std::make_unique<State>(file, std::move(name), digests)) {}

DocumentReader::~DocumentReader() = default;

const DocumentHead& DocumentReader::head() {
    ShapeHandler& shape = state_->parse.shape();
    state_->parse.feed_until([&] { return shape.head_read(); });
    return shape.document_head();
}

template <class Record>
bool DocumentReader::State::next(Record& record, std::optional<DocumentMode> mode) {
    ShapeHandler& shape = parse.shape();
    parse.feed_until([&] { return shape.head_read(); });
    if (mode && shape.document_head().mode != *mode) {
        parse.fail(shape.mode_offset(), std::string("a ") + mode_name(shape.document_head().mode) + " document",
                   std::string("a ") + mode_name(*mode) + " document is needed");
    }
    if (finished) {
        return false;
    }
    shape.build_records(mode.has_value());
    parse.feed_until([&] { return shape.record_ready() || shape.document_read(); });
    if (shape.record_ready()) {
        shape.take(record);
        return true;
    }
    parse.check_line_end();
    finished = true;
    return false;
}

template <class Record>
void DocumentReader::State::last_record(Record& record, DocumentMode mode) {
    record = read_record_at<Record>(parse.file(), parse.name(), parse.shape().record_begin(), mode);
    if (!seek(parse.file(), parse.read_end())) {
        parse.fail(parse.read_end(), "read failed");
    }
}

bool DocumentReader::next(Cell& cell) { return state_->next(cell, DocumentMode::cell); }
bool DocumentReader::next(Part& part) { return state_->next(part, DocumentMode::parts); }
bool DocumentReader::next(RecordKey& key) { return state_->next(key, std::nullopt); }
void DocumentReader::last_record(Cell& cell) { state_->last_record(cell, DocumentMode::cell); }
void DocumentReader::last_record(Part& part) { state_->last_record(part, DocumentMode::parts); }

std::uint64_t DocumentReader::record_begin() const { return state_->parse.shape().record_begin(); }
std::uint64_t DocumentReader::record_end() const { return state_->parse.shape().record_end(); }
RecordDigest DocumentReader::record_digest() const { return state_->parse.record_digest(); }
std::uint32_t DocumentReader::count() const { return state_->parse.shape().count(); }

Cell read_cell_at(std::FILE* file, const std::string& name, std::uint64_t offset) {
    return read_record_at<Cell>(file, name, offset, DocumentMode::cell);
}

Part read_part_at(std::FILE* file, const std::string& name, std::uint64_t offset) {
    return read_record_at<Part>(file, name, offset, DocumentMode::parts);
}
