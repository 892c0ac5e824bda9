// The parser's handler: checks that the events of a JSON text follow a
// complib-dump document member by member and builds its records. It knows
// no byte offsets but those of the piece of input it is fed; the reader cuts
// the input into pieces so that every offset it needs falls at a piece's end.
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

enum class Shape : std::uint8_t {
    head,
    cell_document,
    parts_document,
    cell,
    cell_pin,
    part,
    property,
    symbol,
    symbol_pin,
    getter,
    records,
    pins,
    properties,
    symbols,
    symbol_pins,
    xy
};

struct ShapeMember;

class ShapeHandler {
public:
    using error_code = boost::json::error_code;
    using string_view = boost::json::string_view;

    static constexpr std::size_t max_array_size = 100000;
    static constexpr std::size_t max_object_size = 16;
    static constexpr std::size_t max_string_size = std::size_t{1} << 20;
    static constexpr std::size_t max_key_size = 64;

    // A whole document, or (with a mode) one record standing alone.
    explicit ShapeHandler(std::optional<DocumentMode> record_alone);

    // The piece of input the parser is fed next, as offsets in the file.
    void piece(std::uint64_t begin, std::uint64_t end) {
        piece_begin_ = begin;
        piece_end_ = end;
    }
    // The next piece ends after the first of these bytes, so that the
    // structural byte that begins or ends a record or the document, or the
    // quote before the mode, is the last byte of a piece.
    const char* cut_bytes() const;

    bool head_read() const { return head_read_; }
    bool document_read() const { return document_read_; }
    // Whether the records that begin from now on are built whole; if not,
    // they are still checked member by member, and only their keys kept.
    void build_records(bool build) { building_ = build; }
    // Set once a record has ended; take() hands it over and clears it.
    bool record_ready() const { return record_ready_; }
    // From a record's "{" up to its "}".
    bool record_open() const { return record_open_; }
    void take(Cell& cell);
    void take(Part& part);
    void take(RecordKey& key);

    const DocumentHead& document_head() const { return head_; }
    std::uint64_t mode_offset() const { return mode_offset_; }
    std::uint64_t record_begin() const { return record_begin_; }
    std::uint64_t record_end() const { return record_end_; }
    std::uint64_t document_end() const { return document_end_; }
    std::uint32_t count() const { return count_; }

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
        const ShapeMember* members;  // of an object, in order
        int size;
        int member;           // the member whose key was read last, -1 before the first
        std::uint32_t items;  // elements of an array so far
    };

    Frame& top() { return stack_[depth_ - 1]; }
    const Frame& top() const { return stack_[depth_ - 1]; }
    bool push(Shape shape, error_code& ec);
    bool stop(error_code& ec, std::string reason, std::string consequence = std::string());
    bool wrong_type(error_code& ec);
    bool cut_short(error_code& ec);
    Shape record_shape() const;
    std::string_view current_key() const;
    void begin_record();
    template <class Item>
    void add_element(std::vector<Item>& items);
    bool take_string(string_view s, bool last, error_code& ec);
    bool take_key(string_view s, error_code& ec);
    bool take_number(std::int64_t value, bool in_range, error_code& ec);
    std::int32_t* int_member();
    Getter* getter_member();
    std::string* text_member();

    std::optional<DocumentMode> record_alone_;
    std::array<Frame, 9> stack_{};
    std::size_t depth_ = 0;
    std::uint64_t piece_begin_ = 0;
    std::uint64_t piece_end_ = 0;

    DocumentHead head_;
    Cell cell_;
    Part part_;
    // The symbols' pin lists of the records before, emptied, kept for their
    // memory: a part's symbols reuse them instead of growing new ones.
    std::vector<std::vector<SymbolPin>> spare_pins_;
    Getter* getter_ = nullptr;      // the getter member being read
    std::string* string_ = nullptr;  // where the string being read goes
    std::string discarded_;          // stands for it when it goes nowhere
    bool building_ = true;
    std::string mode_;
    std::string key_;
    std::uint32_t records_ = 0;
    std::uint32_t count_ = 0;

    bool head_read_ = false;
    bool records_read_ = false;
    bool record_ready_ = false;
    bool record_open_ = false;
    bool document_read_ = false;
    std::uint64_t mode_offset_ = 0;
    std::uint64_t record_begin_ = 0;
    std::uint64_t record_end_ = 0;
    std::uint64_t document_end_ = 0;

    std::string reason_;
    std::string consequence_;
};

using ShapeParser = boost::json::basic_parser<ShapeHandler>;

// The parser and its one call, made where the handler is defined so that
// the parser's calls into the handler can be inlined.
std::unique_ptr<ShapeParser> make_shape_parser(std::optional<DocumentMode> record_alone);
std::size_t feed_shape_parser(ShapeParser& parser, const char* data, std::size_t size,
                              boost::json::error_code& ec);
