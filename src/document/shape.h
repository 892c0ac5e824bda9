// The parser's handler: checks that the events of a JSON text follow a
// complib-dump document member by member, as the tables of members.h say,
// and builds its records into the fields the tables name. The parser tells
// it no byte offsets: the structural scan finds the bytes it needs, so that
// the parser reads the records array a whole chunk at a time. The records
// ended in a chunk wait in the record queue until the reader takes them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/json/basic_parser.hpp>

#include "document/document.h"
#include "document/json_file.h"
#include "document/members.h"
#include "document/record_hash.h"
#include "document/record_queue.h"
#include "document/structural_scan.h"

struct ShapeMember;

class ShapeHandler {
public:
    using error_code = boost::json::error_code;
    using string_view = boost::json::string_view;

    static constexpr std::size_t max_array_size = json_array_limit;
    static constexpr std::size_t max_object_size = 16;
    static constexpr std::size_t max_string_size = json_text_limit;
    static constexpr std::size_t max_key_size = 64;

    // A whole document, or (with a mode) one record standing alone; with
    // digests taken, each record's bytes are digested as it ends.
    ShapeHandler(std::optional<DocumentMode> record_alone, RecordDigests digests);

    // The piece of input the parser is fed next, and where it begins in the
    // file; then, once the parser has taken it whole, that it is done.
    void piece(const char* data, std::size_t size, std::uint64_t offset);
    void piece_done();
    // In the head, the next piece ends after the first of these bytes, so
    // that the quote before the mode is the last byte of a piece; null once
    // the records have begun: the piece is the rest of the chunk.
    const char* cut_bytes() const;

    bool head_read() const { return head_read_; }
    bool document_read() const { return document_read_; }
    // Whether the records that begin from now on are built whole; if not,
    // they are still checked member by member, and only their keys kept.
    void build_records(bool build) { building_ = build; }
    // Whether a record has ended that take() has not handed over; take()
    // hands over the earliest, and taken_place() tells where it stood.
    bool record_ready() const { return queue_.record_ready(); }
    void take(Cell& cell) { queue_.take(cell); }
    void take(Part& part) { queue_.take(part); }
    void take(RecordKey& key) { queue_.take(key); }
    // The same, lending the record: it stays in the queue, valid until the
    // parser is fed again.
    const Cell& lend_cell() { return queue_.lend_cell(); }
    const Part& lend_part() { return queue_.lend_part(); }
    const RecordPlace& taken_place() const { return queue_.taken_place(); }

    const DocumentHead& document_head() const { return head_; }
    std::uint64_t mode_offset() const { return mode_offset_; }
    // The byte after the document's last "}"; of a whole document alone.
    std::uint64_t document_end() const { return document_end_; }
    std::uint32_t count() const { return count_; }

    // Where the key that the parser stopped in at `stop`, in this piece,
    // begins: its opening quote.
    std::uint64_t key_offset(const char* stop) const;

    // Why the handler stopped the parser; empty while it has not.
    const std::string& reason() const { return reason_; }
    const std::string& consequence() const { return consequence_; }

    bool on_document_begin(error_code& ec);
    bool on_document_end(error_code& ec);
    bool on_object_begin(error_code& ec);
    bool on_object_end(std::size_t n, error_code& ec);
    bool on_array_begin(error_code& ec);
    bool on_array_end(std::size_t n, error_code& ec);
    bool on_key_part(string_view s, std::size_t n, error_code& ec);
    bool on_key(string_view s, std::size_t n, error_code& ec);
    bool on_string_part(string_view s, std::size_t n, error_code& ec);
    bool on_string(string_view s, std::size_t n, error_code& ec);
    bool on_number_part(string_view s, error_code& ec);
    bool on_int64(std::int64_t i, string_view s, error_code& ec);
    bool on_uint64(std::uint64_t u, string_view s, error_code& ec);
    bool on_double(double d, string_view s, error_code& ec);
    bool on_bool(bool b, error_code& ec);
    bool on_null(error_code& ec);
    bool on_comment_part(string_view s, error_code& ec);
    bool on_comment(string_view s, error_code& ec);

private:
    struct Frame {
        Shape shape;
        const ShapeMember* members;  // of an object, in order, then their end
        int size;
        const ShapeMember* next;  // the member whose key comes next
        std::uint32_t items;      // elements of an array so far
    };
    // The member whose key was read last, -1 before the first.
    static int member_index(const Frame& frame);

    Frame& top() { return *top_; }
    const Frame& top() const { return *top_; }
    bool push(Shape shape, error_code& ec);
    bool begin_object(error_code& ec);
    bool end_object(error_code& ec);
    bool stop(error_code& ec, std::string reason, std::string consequence = std::string());
    bool wrong_type(error_code& ec);
    bool cut_short(error_code& ec);
    Shape record_shape() const;
    std::string_view current_key() const;
    void begin_record();
    void end_record();
    template <class Item>
    void add_element(std::vector<Item>& items);
    bool take_string(string_view s, bool last, error_code& ec);
    bool take_key(string_view s, error_code& ec);
    bool take_number(std::int64_t value, bool in_range, error_code& ec);
    template <class Field, class Pick>
    Field* field_of(Pick pick);
    std::int32_t* int_member();
    Getter* getter_member();
    std::string* text_member();
    PinXY* xy_member();

    std::optional<DocumentMode> record_alone_;
    std::array<Frame, 9> stack_{};
    std::size_t depth_ = 0;
    // At depth 0, an array that takes no value, so that the common cases
    // need no test of the depth.
    Frame root_{};
    Frame* top_ = &root_;  // the innermost frame
    StructuralScan scan_;

    DocumentHead head_;
    Cell cell_;
    Part part_;
    RecordQueue queue_;
    std::optional<RecordHash> hash_;
    // The open record's "{" while it is in this piece, else null.
    const char* record_first_ = nullptr;
    // The symbols' pin lists of the records before, emptied, kept for their
    // memory: a part's symbols reuse them instead of growing new ones.
    std::vector<std::vector<SymbolPin>> spare_pins_;
    Getter* getter_ = nullptr;      // the getter member being read
    PinXY* xy_ = nullptr;           // the xy member being read
    std::string* string_ = nullptr;  // where the string being read goes
    std::string discarded_;          // stands for it when it goes nowhere
    bool building_ = true;
    std::string mode_;
    std::string key_;
    std::uint64_t key_quote_ = 0;  // of key_, once it holds a part
    std::uint32_t records_ = 0;
    std::uint32_t count_ = 0;

    bool head_read_ = false;
    bool record_open_ = false;
    bool document_read_ = false;
    std::uint64_t mode_offset_ = 0;
    std::uint64_t record_begin_ = 0;
    std::uint64_t document_end_ = 0;

    std::string reason_;
    std::string consequence_;
};

using ShapeParser = boost::json::basic_parser<ShapeHandler>;

// The parser and its one call, made where the handler is defined so that
// the parser's calls into the handler can be inlined.
std::unique_ptr<ShapeParser> make_shape_parser(std::optional<DocumentMode> record_alone,
                                               RecordDigests digests);
std::size_t feed_shape_parser(ShapeParser& parser, const char* data, std::size_t size,
                              boost::json::error_code& ec);
