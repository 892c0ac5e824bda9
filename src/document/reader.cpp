#include "document/reader.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <stdexcept>

#include <boost/json/detail/utf8.hpp>

#include "document/chunk_feeder.h"
#include "document/json_file.h"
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

// Whether the bytes at `p` begin a well-formed UTF-8 sequence, by the
// parser's own table.
bool begins_utf8_character(const char* p, const char* end) {
    boost::json::detail::utf8_sequence sequence;
    sequence.save(p, static_cast<std::size_t>(end - p));
    return sequence.complete() && sequence.valid();
}

const JsonFileKind document_kind{"document", "complib-dump writes"};

// What the first bytes of a file that is not a document tell of it: a
// document saved re-encoded, or another file, a database most likely (a
// null reason: the parser's own).
std::optional<ReencodedStart> foreign_start(const std::string& first, std::uint64_t failed_at) {
    if (auto reencoded = reencoded_start(first, failed_at, document_kind)) {
        return reencoded;
    }
    if (failed_at == 0) {
        return ReencodedStart{nullptr, "a database or another file, not a document; dump the library with complib-dump first"};
    }
    return std::nullopt;
}

const char* const cut_short_reason = "document cut short";
const char* const cut_short_consequence = "the dump did not complete";

// One parse of a file: its chunks, cut into the pieces the handler asks for
// and fed to the parser.
class Parse {
public:
    Parse(std::FILE* file, std::string name, std::optional<DocumentMode> record_alone,
          std::uint64_t start, RecordDigests digests = RecordDigests::skipped, ReadCopy* copy = nullptr)
        : chunks_(file, std::move(name), record_alone ? record_chunk_size : chunk_size, start, copy),
          parser_(make_shape_parser(record_alone, digests)), start_(start), whole_document_(!record_alone) {}

    ShapeHandler& shape() { return parser_->handler(); }
    std::FILE* file() const { return chunks_.file(); }
    const std::string& name() const { return chunks_.name(); }
    // Where the file stands after the bytes read so far.
    std::uint64_t read_end() const { return chunks_.read_end(); }

    [[noreturn]] void fail(std::uint64_t offset, const std::string& reason,
                           const std::string& consequence = std::string()) const {
        throw DocumentError(name(), offset, reason, consequence);
    }

    // Feeds the next piece; a file that ends before `until` is cut short.
    template <class Done>
    void feed_until(Done until) {
        while (!until()) {
            if (!feed()) {
                fail(read_end(), cut_short_reason, cut_short_consequence);
            }
        }
    }

    // After the document: nothing but its line end.
    void check_line_end() {
        const std::uint64_t document_end = shape().document_end();
        chunks_.move_to(document_end);
        std::string rest;
        char byte;
        while (rest.size() < 3 && chunks_.next_byte(byte)) {
            rest += byte;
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
    bool feed() {
        const ChunkFeeder::Piece piece = chunks_.next(shape().cut_bytes());
        if (piece.begin == piece.end) {
            return false;
        }
        const std::size_t size = static_cast<std::size_t>(piece.end - piece.begin);
        first_bytes_.append(piece.begin, std::min(size, first_bytes_kept - first_bytes_.size()));
        shape().piece(piece.begin, size, chunks_.offset_of(piece.begin));
        boost::json::error_code ec;
        const std::size_t used = feed_shape_parser(*parser_, piece.begin, size, ec);
        if (ec) {
            refuse(piece.begin, used, piece.end, ec);
        }
        shape().piece_done();
        chunks_.fed(piece.end);
        return true;
    }

    [[noreturn]] void refuse(const char* begin, std::size_t used, const char* end,
                             const boost::json::error_code& ec) const {
        const std::uint64_t offset = chunks_.offset_of(begin) + used;
        if (!shape_reason().empty()) {
            fail(offset, shape_reason(), parser_->handler().consequence());
        }
        if (const char* const limit = json_limit_reason(ec)) {
            fail(offset, limit);
        }
        if (ec == boost::json::error::key_too_large) {
            fail(parser_->handler().key_offset(begin + used), "unexpected member");
        }
        const char* const at = begin + used;
        const bool invalid_here = at != end && (*at & 0x80) != 0 && !begins_utf8_character(at, end);
        const char* const reason = invalid_here ? "not UTF-8" : "not JSON";
        if (const auto foreign = whole_document_ ? foreign_start(first_bytes_, offset - start_) : std::nullopt) {
            fail(start_, foreign->reason ? foreign->reason : reason, foreign->consequence);
        }
        fail(offset, reason);
    }

    const std::string& shape_reason() const { return parser_->handler().reason(); }

    static constexpr std::size_t first_bytes_kept = 3;

    ChunkFeeder chunks_;
    std::unique_ptr<ShapeParser> parser_;
    std::uint64_t start_;
    bool whole_document_;
    std::string first_bytes_;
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
    [[noreturn]] void refuse_mode(const std::string& consequence) {
        ShapeHandler& shape = parse.shape();
        parse.fail(shape.mode_offset(), std::string("a ") + mode_name(shape.document_head().mode) + " document",
                   consequence);
    }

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
        refuse_mode(std::string("a ") + mode_name(*mode) + " document is needed");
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
void DocumentReader::refuse_mode(const std::string& consequence) const { state_->refuse_mode(consequence); }
std::uint32_t DocumentReader::count() const { return state_->parse.shape().count(); }

Cell read_cell_at(std::FILE* file, const std::string& name, std::uint64_t offset) {
    return read_record_at<Cell>(file, name, offset, DocumentMode::cell);
}

Part read_part_at(std::FILE* file, const std::string& name, std::uint64_t offset) {
    return read_record_at<Part>(file, name, offset, DocumentMode::parts);
}
