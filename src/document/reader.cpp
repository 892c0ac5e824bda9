#include "document/reader.h"

#include <cstddef>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <vector>

#include <boost/json/detail/utf8.hpp>

#include "document/shape.h"

namespace {

constexpr std::size_t chunk_size = 64 * 1024;
// A record read again alone is read in chunks of this size: most records are
// far shorter than a document's chunk, and the diff reads every record
// that changed again, in two files.
constexpr std::size_t record_chunk_size = 4 * 1024;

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

// The end of the next piece: just after the first of `cuts` in [begin, end),
// or `end`.
const char* piece_end(const char* begin, const char* end, const char* cuts) {
    for (const char* p = begin; p != end; ++p) {
        if (std::strchr(cuts, *p) != nullptr && *p != '\0') {
            return p + 1;
        }
    }
    return end;
}

// Where a UTF-8 character that [begin, end) cuts short at its end begins,
// else `end`. The parser must never stop inside a character: where it goes
// on with the rest of one in the next piece, it can then write past the
// buffer it unescapes a text into.
const char* before_cut_character(const char* begin, const char* end) {
    for (const char* p = end; p != begin && end - p < 4;) {
        const auto byte = static_cast<unsigned char>(*--p);
        if (byte < 0x80) {
            return end;
        }
        if (byte >= 0xC0) {
            const std::ptrdiff_t size = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
            return end - p < size ? p : end;
        }
    }
    return end;
}

// The first backslash of the last 5 bytes of [begin, end), else `end`. Nor
// must the parser stop inside a \u escape with 1 to 3 of its digits left,
// for the same reason: it then writes the character's bytes, up to 3 (4 for
// the second of a surrogate pair), for fewer bytes read. Just before a
// backslash, or after a whole escape, it has as many bytes left to read as
// it writes, or more.
const char* before_cut_escape(const char* begin, const char* end) {
    const char* const from = end - begin > 5 ? end - 5 : begin;
    const void* const backslash = std::memchr(from, '\\', static_cast<std::size_t>(end - from));
    return backslash != nullptr ? static_cast<const char*>(backslash) : end;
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

// One parse of a file: its chunks, cut into the pieces the handler asks for
// and fed to the parser.
class Parse {
public:
    Parse(std::FILE* file, std::string name, std::optional<DocumentMode> record_alone,
          std::uint64_t start, RecordDigests digests = RecordDigests::skipped, ReadCopy* copy = nullptr)
        : file_(file),
          copy_(copy),
          name_(std::move(name)),
          chunk_(record_alone ? record_chunk_size : chunk_size),
          chunk_offset_(start),
          parser_(make_shape_parser(record_alone, digests)) {}

    ShapeHandler& shape() { return parser_->handler(); }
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
        const std::uint64_t document_end = shape().document_end();
        begin_ = static_cast<std::size_t>(document_end - chunk_offset_);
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
    // The next bytes of the file after those not yet fed, which move to the
    // chunk's start.
    bool refill() {
        const std::size_t kept = end_ - begin_;
        std::memmove(chunk_.data(), chunk_.data() + begin_, kept);
        chunk_offset_ += begin_;
        begin_ = 0;
        const std::size_t got = std::fread(chunk_.data() + kept, 1, chunk_.size() - kept, file_);
        if (got == 0 && std::ferror(file_)) {
            fail(chunk_offset_ + kept, "read failed");
        }
        if (copy_ != nullptr) {
            copy_->take(chunk_.data() + kept, got);
        }
        end_ = kept + got;
        return got != 0;
    }

    bool feed() {
        if (begin_ == end_ && !refill()) {
            return false;
        }
        const char* begin = chunk_.data() + begin_;
        const char* const chunk_end = chunk_.data() + end_;
        const char* const cuts = shape().cut_bytes();
        const char* end = cuts != nullptr ? piece_end(begin, chunk_end, cuts) : chunk_end;
        if (end == chunk_end) {
            end = before_cut_character(begin, before_cut_escape(begin, end));
            if (end == begin) {
                // Only the start of a character or of an escape is left: it
                // is fed with its rest, or alone at the file's end.
                if (refill()) {
                    return true;
                }
                begin = chunk_.data() + begin_;
                end = chunk_.data() + end_;
            }
        }
        const std::size_t size = static_cast<std::size_t>(end - begin);
        shape().piece(begin, size, chunk_offset_ + begin_);
        boost::json::error_code ec;
        const std::size_t used = feed_shape_parser(*parser_, begin, size, ec);
        if (ec) {
            refuse(begin, used, end, ec);
        }
        shape().piece_done();
        begin_ = static_cast<std::size_t>(end - chunk_.data());
        return true;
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
        const char* const at = begin + used;
        const bool invalid_here = at != end && (*at & 0x80) != 0 && !begins_utf8_character(at, end);
        fail(offset, invalid_here ? "not UTF-8" : "not JSON");
    }

    const std::string& shape_reason() const { return parser_->handler().reason(); }

    std::FILE* file_;
    ReadCopy* copy_;
    std::string name_;
    std::vector<char> chunk_;
    std::uint64_t chunk_offset_;  // of chunk_[0] in the file
    std::size_t begin_ = 0;       // the first byte not yet fed
    std::size_t end_ = 0;
    std::unique_ptr<ShapeParser> parser_;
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
    State(std::FILE* file, std::string name, RecordDigests digests, ReadCopy* copy)
        : parse(file, std::move(name), std::nullopt, position_of(file), digests, copy) {}

    // Reads on until a record is ready to be taken: false after the last.
    // With a mode, the records must be of that mode, and are built.
    bool advance(std::optional<DocumentMode> mode);
    // The same, handing the record over.
    template <class Record>
    bool next(Record& record, std::optional<DocumentMode> mode);
    template <class Record>
    void last_record(Record& record, DocumentMode mode);

    Parse parse;
    bool finished = false;
    // Records are handed out whole or by their keys alone, the one way for
    // the reader's life: the queue holds them as they were read.
    std::optional<bool> built;
};

DocumentReader::DocumentReader(std::FILE* file, std::string name, RecordDigests digests, ReadCopy* copy)
    : state_(std::make_unique<State>(file, std::move(name), digests, copy)) {}

DocumentReader::~DocumentReader() = default;

const DocumentHead& DocumentReader::head() {
    ShapeHandler& shape = state_->parse.shape();
    state_->parse.feed_until([&] { return shape.head_read(); });
    return shape.document_head();
}

bool DocumentReader::State::advance(std::optional<DocumentMode> mode) {
    ShapeHandler& shape = parse.shape();
    parse.feed_until([&] { return shape.head_read(); });
    if (mode && shape.document_head().mode != *mode) {
        parse.fail(shape.mode_offset(), std::string("a ") + mode_name(shape.document_head().mode) + " document",
                   std::string("a ") + mode_name(*mode) + " document is needed");
    }
    if (finished) {
        return false;
    }
    if (built.value_or(mode.has_value()) != mode.has_value()) {
        throw std::logic_error("records are read whole or by their keys, not both");
    }
    built = mode.has_value();
    shape.build_records(*built);
    parse.feed_until([&] { return shape.record_ready() || shape.document_read(); });
    if (shape.record_ready()) {
        return true;
    }
    parse.check_line_end();
    finished = true;
    return false;
}

template <class Record>
bool DocumentReader::State::next(Record& record, std::optional<DocumentMode> mode) {
    if (!advance(mode)) {
        return false;
    }
    parse.shape().take(record);
    return true;
}

template <class Record>
void DocumentReader::State::last_record(Record& record, DocumentMode mode) {
    record = read_record_at<Record>(parse.file(), parse.name(), parse.shape().taken_place().begin, mode);
    if (!seek(parse.file(), parse.read_end())) {
        parse.fail(parse.read_end(), "read failed");
    }
}

bool DocumentReader::next(Cell& cell) { return state_->next(cell, DocumentMode::cell); }
bool DocumentReader::next(Part& part) { return state_->next(part, DocumentMode::parts); }
bool DocumentReader::next(RecordKey& key) { return state_->next(key, std::nullopt); }

const Cell* DocumentReader::next_cell() {
    return state_->advance(DocumentMode::cell) ? &state_->parse.shape().lend_cell() : nullptr;
}

const Part* DocumentReader::next_part() {
    return state_->advance(DocumentMode::parts) ? &state_->parse.shape().lend_part() : nullptr;
}

void DocumentReader::last_record(Cell& cell) { state_->last_record(cell, DocumentMode::cell); }
void DocumentReader::last_record(Part& part) { state_->last_record(part, DocumentMode::parts); }

std::uint64_t DocumentReader::record_begin() const { return state_->parse.shape().taken_place().begin; }
std::uint64_t DocumentReader::record_end() const { return state_->parse.shape().taken_place().end; }
RecordDigest DocumentReader::record_digest() const { return state_->parse.shape().taken_place().digest; }
std::uint32_t DocumentReader::count() const { return state_->parse.shape().count(); }

Cell read_cell_at(std::FILE* file, const std::string& name, std::uint64_t offset) {
    return read_record_at<Cell>(file, name, offset, DocumentMode::cell);
}

Part read_part_at(std::FILE* file, const std::string& name, std::uint64_t offset) {
    return read_record_at<Part>(file, name, offset, DocumentMode::parts);
}
