#include "document/shape.h"

#include <boost/json/basic_parser_impl.hpp>

#include <cstddef>
#include <cstring>
#include <iterator>
#include <limits>
#include <string_view>
#include <utility>

#include "document/json_string.h"

enum class Kind : std::uint8_t { mode, int32, count, text, getter_value, getter, xy, array };

namespace {

// The little-endian word of `width` bytes of a key from `at`.
constexpr std::uint32_t key_word(std::string_view key, std::size_t at, std::size_t width) {
    std::uint32_t word = 0;
    for (std::size_t i = width; i-- > 0;) {
        word = (word << 8) | static_cast<unsigned char>(key[at + i]);
    }
    return word;
}

}  // namespace

// A member of an object, with its key's bytes as the words its common case
// compares: the first and the last four (two for a key shorter than four),
// then, for a key longer than eight, the four after the first four and the
// four before the last four. Every key has 2 to 16 bytes. Made with no key,
// it is the end of its object's members, which no key matches.
struct ShapeMember {
    constexpr ShapeMember() = default;
    constexpr ShapeMember(std::string_view key, Kind kind, Shape inner)
        : key(key), kind(kind), inner(inner), size(static_cast<std::uint32_t>(key.size())),
          words{key_word(key, 0, width(key)), key_word(key, key.size() - width(key), width(key)),
                key.size() > 8 ? key_word(key, 4, 4) : 0, key.size() > 8 ? key_word(key, key.size() - 8, 4) : 0} {}

    static constexpr std::size_t width(std::string_view key) { return key.size() < 4 ? 2 : 4; }

    std::string_view key;
    Kind kind = Kind::array;
    Shape inner = Shape::head;  // of an array or an object member
    bool marks = false;         // its key marks where a search may begin

    constexpr bool is_end() const { return size == UINT32_MAX; }
    std::uint32_t size = UINT32_MAX;
    std::uint32_t words[4] = {};
};

namespace {

using Member = ShapeMember;

struct Members {
    const Member* begin;
    int size;
};

// An object's members in order, then their end.
template <std::size_t N>
struct MemberTable {
    Member members[N + 1];
};

// The last member's key marks where a search for the record's end may
// begin (see mark_key_end) unless `mark_last` is false.
template <std::size_t N>
constexpr MemberTable<N> member_table(const Member (&members)[N], bool mark_last = true) {
    MemberTable<N> table{};
    for (std::size_t i = 0; i < N; ++i) {
        table.members[i] = members[i];
    }
    table.members[N - 1].marks = mark_last;
    return table;
}

// Every object of the document with its members, in the order the dump
// writes them.
constexpr auto head_members = member_table({{"mode", Kind::mode, Shape::head}});
constexpr auto cell_document_members = member_table({
    {"mode", Kind::mode, Shape::head},
    {"base_unit_hr", Kind::int32, Shape::head},
    {"base_unit_code", Kind::int32, Shape::head},
    {"records", Kind::array, Shape::records},
    {"count", Kind::count, Shape::head},
});
constexpr auto parts_document_members = member_table({
    {"mode", Kind::mode, Shape::head},
    {"records", Kind::array, Shape::records},
    {"count", Kind::count, Shape::head},
});
constexpr auto cell_members = member_table({
    {"id", Kind::int32, Shape::head},
    {"name", Kind::text, Shape::head},
    {"description", Kind::getter, Shape::getter},
    {"pins", Kind::array, Shape::pins},
});
constexpr auto cell_pin_members = member_table({
    {"id", Kind::int32, Shape::head},
    {"name", Kind::getter, Shape::getter},
    {"padstack", Kind::getter, Shape::getter},
    {"location_hr", Kind::int32, Shape::head},
    {"rotation_hr", Kind::int32, Shape::head},
    {"rotation_raw", Kind::int32, Shape::head},
    {"xy_raw", Kind::xy, Shape::xy},
});
constexpr auto part_members = member_table({
    {"id", Kind::int32, Shape::head},
    {"name", Kind::text, Shape::head},
    {"part_name", Kind::getter, Shape::getter},
    {"part_label", Kind::getter, Shape::getter},
    {"top_cell_name", Kind::getter, Shape::getter},
    {"bottom_cell_name", Kind::getter, Shape::getter},
    {"properties", Kind::array, Shape::properties},
    {"symbols", Kind::array, Shape::symbols},
});
constexpr auto property_members = member_table({
    {"property_id", Kind::int32, Shape::head},
    {"registry_id", Kind::int32, Shape::head},
    {"value_id", Kind::int32, Shape::head},
    {"name", Kind::getter, Shape::getter},
    {"text", Kind::getter, Shape::getter},
});
constexpr auto symbol_members = member_table({
    {"id", Kind::int32, Shape::head},
    {"name", Kind::getter, Shape::getter},
    {"pins", Kind::array, Shape::symbol_pins},
});
constexpr auto symbol_pin_members = member_table({
    {"id", Kind::int32, Shape::head},
    {"name", Kind::getter, Shape::getter},
    {"ordinal_hr", Kind::int32, Shape::head},
    {"ordinal", Kind::int32, Shape::head},
});
// Not marked: every getter is followed by a member, or its object's last
// key, that marks a place near enough.
constexpr auto getter_members = member_table(
    {
        {"hr", Kind::int32, Shape::head},
        {"value", Kind::getter_value, Shape::head},
    },
    false);

template <std::size_t N>
constexpr Members members_of(const MemberTable<N>& table) {
    return {table.members, static_cast<int>(N)};
}

// An array has no members: its frame's member read last stands before
// none, of no kind that a value of the common cases has.
constexpr Member no_members[2] = {};
constexpr Members array_members = {no_members + 1, 0};

// By shape, in the order of Shape.
constexpr Members shape_members[] = {
    members_of(head_members),     members_of(cell_document_members), members_of(parts_document_members),
    members_of(cell_members),     members_of(part_members),          members_of(cell_pin_members),
    members_of(property_members), members_of(symbol_members),        members_of(symbol_pin_members),
    members_of(getter_members),   array_members,                     array_members,
    array_members,                array_members,                     array_members,
    array_members,
};
static_assert(sizeof shape_members / sizeof shape_members[0] == static_cast<std::size_t>(Shape::xy) + 1);

Members members(Shape shape) { return shape_members[static_cast<std::size_t>(shape)]; }

bool is_array(Shape shape) { return shape >= Shape::records; }

template <class Word>
std::uint32_t load(const char* p) {
    Word bytes;
    std::memcpy(&bytes, p, sizeof bytes);
    return bytes;
}

// Compared here rather than by the C runtime's memcmp, which would be a
// call for every key of the document. The words are little-endian, as on
// every machine the tool runs on.
inline bool same_key(const char* key, std::size_t size, const Member& expected) {
    if (size != expected.size) {
        return false;
    }
    // A word at a time, each loaded as it is compared: on i686 there are
    // too few registers to hold them all.
    const std::uint32_t* const words = expected.words;
    if (size < 4) {
        return load<std::uint16_t>(key) == words[0] && load<std::uint16_t>(key + size - 2) == words[1];
    }
    return load<std::uint32_t>(key) == words[0] && load<std::uint32_t>(key + size - 4) == words[1] &&
           (size <= 8 || (load<std::uint32_t>(key + 4) == words[2] && load<std::uint32_t>(key + size - 8) == words[3]));
}

const char* const not_a_document = "not a complib-dump document";

bool within(const char* p, const char* begin, const char* end) {
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    return at >= reinterpret_cast<std::uintptr_t>(begin) && at < reinterpret_cast<std::uintptr_t>(end);
}

// The first `byte` in [p, end) outside the texts, or `end`, where `scan`
// tells whether p stands in a text; each "}" passed on the way is counted
// in `closes`. The parser has read the bytes already, so they are JSON: a
// text ends at the first quote with no backslash before it, and outside
// the texts every brace is an object's.
const char* find_structural(const char* p, const char* end, char byte, TextScan& scan,
                            std::uint32_t& closes) {
    for (; p != end; ++p) {
        const char c = *p;
        if (scan.in_text) {
            if (scan.escaped) {
                scan.escaped = false;
            } else if (c == '\\') {
                scan.escaped = true;
            } else if (c == '"') {
                scan.in_text = false;
            }
        } else if (c == '"') {
            scan.in_text = true;
        } else if (c == byte) {
            return p;
        } else if (c == '}') {
            ++closes;
        }
    }
    return end;
}

// A text's bytes as an iterator that is not a pointer: the string type
// copies from a pointer with the C runtime's memcpy, which costs more than a
// short text's copy where the runtime is a DLL (a getter's text is most often
// a name of a few bytes), and from any other iterator in a loop of its own.
struct TextBytes {
    using iterator_category = std::forward_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    const char* at;

    reference operator*() const { return *at; }
    TextBytes& operator++() {
        ++at;
        return *this;
    }
    TextBytes operator++(int) { return TextBytes{at++}; }
    bool operator==(TextBytes other) const { return at == other.at; }
    bool operator!=(TextBytes other) const { return at != other.at; }
};

}  // namespace

ShapeHandler::ShapeHandler(std::optional<DocumentMode> record_alone, RecordDigests digests)
    : record_alone_(record_alone) {
    root_ = Frame{Shape::xy, array_members.begin, 0, array_members.begin, 0};
    if (record_alone_) {
        head_.mode = *record_alone_;
        head_read_ = true;
    }
    if (digests == RecordDigests::taken) {
        hash_.emplace();
    }
}

const char* ShapeHandler::cut_bytes() const { return head_read_ ? nullptr : "\""; }

void ShapeHandler::piece(const char* data, std::size_t size, std::uint64_t offset) {
    piece_data_ = data;
    piece_data_end_ = data + size;
    piece_offset_ = offset;
    mark_ = data;
}

// The objects that end in the rest of the piece after the mark are counted
// now, for the search goes on in the next piece; so is the open record's
// part of the piece for its digest.
void ShapeHandler::piece_done() {
    if (document_read_) {
        return;  // a record read alone is followed by the rest of its document
    }
    mark_ = find_structural(mark_, piece_data_end_, '\0', mark_scan_, ends_at_mark_);
    if (hash_ && record_open_) {
        if (record_first_ != nullptr) {
            hash_->reset();
            hash_->add(record_first_, piece_data_end_);
            record_first_ = nullptr;
        } else {
            hash_->add(piece_data_, piece_data_end_);
        }
    }
}

// The key of its object's last member (a getter's aside) marks where a
// search for the record's or the document's end may begin: up to there
// follow a few numbers and brackets, or a list whose elements' last keys
// mark again. A key the parser hands over from its own buffer (it had
// escapes) marks nothing.
inline void ShapeHandler::mark_key_end(string_view key) {
    const char* const quote = key.data() + key.size();
    if (within(quote, piece_data_, piece_data_end_)) {
        mark_ = quote + 1;
        mark_scan_ = TextScan{};
        ends_at_mark_ = objects_ended_;
    }
}

// The "{" of the object that has just begun, the first after the mark: an
// object begun and ended since then with no key would have been refused.
const char* ShapeHandler::find_open_brace() {
    const char* const brace = find_structural(mark_, piece_data_end_, '{', mark_scan_, ends_at_mark_);
    mark_ = brace + 1;
    return brace;
}

// The "}" of the object that has just ended: as many after the mark as
// objects have ended since.
const char* ShapeHandler::find_close_brace() {
    std::uint32_t none = 0;
    const char* brace = mark_;
    while (ends_at_mark_ != objects_ended_) {
        brace = find_structural(mark_, piece_data_end_, '}', mark_scan_, none);
        mark_ = brace + 1;
        ++ends_at_mark_;
    }
    return brace;
}

inline int ShapeHandler::member_index(const Frame& frame) {
    return static_cast<int>(frame.next - frame.members) - 1;
}

Shape ShapeHandler::record_shape() const {
    return head_.mode == DocumentMode::cell ? Shape::cell : Shape::part;
}

void ShapeHandler::take(Cell& cell) {
    swap(cell, ready_cells_[taken_]);
    taken_place_ = ready_places_[taken_++];
}

void ShapeHandler::take(Part& part) {
    swap(part, ready_parts_[taken_]);
    taken_place_ = ready_places_[taken_++];
}

const Cell& ShapeHandler::lend_cell() {
    taken_place_ = ready_places_[taken_];
    return ready_cells_[taken_++];
}

const Part& ShapeHandler::lend_part() {
    taken_place_ = ready_places_[taken_];
    return ready_parts_[taken_++];
}

void ShapeHandler::take(RecordKey& key) {
    std::swap(key, ready_keys_[taken_]);
    taken_place_ = ready_places_[taken_++];
}

bool ShapeHandler::stop(error_code& ec, std::string reason, std::string consequence) {
    reason_ = std::move(reason);
    consequence_ = std::move(consequence);
    ec = boost::json::error::syntax;
    return false;
}

bool ShapeHandler::cut_short(error_code& ec) {
    return stop(ec, "document cut short", "the dump did not complete");
}

// The member a value stands for: the member an object is at, or the
// member that holds the array; empty for the document itself.
std::string_view ShapeHandler::current_key() const {
    std::size_t level = depth_;
    while (level > 0 && is_array(stack_[level - 1].shape)) {
        --level;
    }
    if (level == 0 || stack_[level - 1].next == stack_[level - 1].members) {
        return {};
    }
    const Frame& frame = stack_[level - 1];
    return frame.next[-1].key;
}

bool ShapeHandler::wrong_type(error_code& ec) {
    const std::string_view key = current_key();
    if (key.empty() || key == "mode") {
        return stop(ec, not_a_document);
    }
    return stop(ec, "member \"" + std::string(key) + "\" of the wrong type");
}

inline bool ShapeHandler::push(Shape shape, error_code& ec) {
    if (depth_ == stack_.size()) {
        return wrong_type(ec);
    }
    const Members table = members(shape);
    top_ = &stack_[depth_++];
    *top_ = Frame{shape, table.begin, table.size, table.begin, 0};
    return true;
}

void ShapeHandler::begin_record() {
    record_first_ = find_open_brace();
    record_begin_ = offset_of(record_first_);
    record_open_ = true;
    if (!building_) {
        // The elements of a record not built are read into one element of
        // each list, again and again.
        cell_.name.clear();
        part_.name.clear();
    } else if (head_.mode == DocumentMode::cell) {
        cell_.id = 0;
        cell_.name.clear();
        cell_.description = Getter();
        cell_.pins.clear();
    } else {
        part_.id = 0;
        part_.name.clear();
        part_.part_name = Getter();
        part_.part_label = Getter();
        part_.top_cell_name = Getter();
        part_.bottom_cell_name = Getter();
        part_.properties.clear();
        for (Symbol& symbol : part_.symbols) {
            spare_pins_.push_back(std::move(symbol.pins));
        }
        part_.symbols.clear();
    }
}

// The queue's next place in one of its lists, whose record, taken before,
// gives its memory to the record that ends there.
template <class Item>
Item& ShapeHandler::next_place(std::vector<Item>& ready) {
    if (ready.size() == ready_) {
        ready.emplace_back();
    }
    return ready[ready_];
}

void ShapeHandler::end_record() {
    const char* const close = find_close_brace();
    RecordPlace place{record_begin_, offset_of(close) + 1, RecordDigest()};
    if (hash_) {
        if (record_first_ != nullptr) {
            place.digest = digest_of(record_first_, close + 1);
        } else {
            hash_->add(piece_data_, close + 1);
            place.digest = hash_->digest();
        }
    }
    record_first_ = nullptr;
    record_open_ = false;
    ++records_;
    if (taken_ == ready_) {
        taken_ = ready_ = 0;
    }
    const bool cell = head_.mode == DocumentMode::cell;
    if (building_) {
        cell ? swap(cell_, next_place(ready_cells_)) : swap(part_, next_place(ready_parts_));
    } else {
        RecordKey& key = next_place(ready_keys_);
        key.id = cell ? cell_.id : part_.id;
        key.name.swap(cell ? cell_.name : part_.name);
    }
    next_place(ready_places_) = place;
    ++ready_;
}

template <class Item>
void ShapeHandler::add_element(std::vector<Item>& items) {
    if (building_ || items.empty()) {
        items.emplace_back();
    }
}

bool ShapeHandler::on_document_begin(error_code&) { return true; }
bool ShapeHandler::on_document_end(error_code&) { return true; }

inline Getter* ShapeHandler::getter_member() {
    const Frame& frame = top();
    // The member is told by its place in its table.
    const Member* const read = frame.next - 1;
    switch (frame.shape) {
    case Shape::cell: return &cell_.description;
    case Shape::cell_pin:
        return read == &cell_pin_members.members[1] ? &cell_.pins.back().name : &cell_.pins.back().padstack;
    case Shape::part: {
        Getter* const fields[] = {&part_.part_name, &part_.part_label, &part_.top_cell_name,
                                  &part_.bottom_cell_name};
        return fields[member_index(frame) - 2];
    }
    case Shape::property:
        return read == &property_members.members[3] ? &part_.properties.back().name : &part_.properties.back().text;
    case Shape::symbol: return &part_.symbols.back().name;
    case Shape::symbol_pin: return &part_.symbols.back().pins.back().name;
    default: return nullptr;
    }
}

// The common case: a getter, the value of an object's member.
inline bool ShapeHandler::on_object_begin(error_code& ec) {
    if (top_->next[-1].kind == Kind::getter) {
        // Each getter is new: its element was added, or its record begun, empty.
        getter_ = getter_member();
        return push(Shape::getter, ec);
    }
    return begin_object(ec);
}

bool ShapeHandler::begin_object(error_code& ec) {
    if (depth_ == 0) {
        if (record_alone_) {
            begin_record();
            return push(record_shape(), ec);
        }
        return push(Shape::head, ec);
    }
    Frame& frame = top();
    switch (frame.shape) {
    case Shape::records:
        ++frame.items;
        begin_record();
        return push(record_shape(), ec);
    case Shape::pins:
        ++frame.items;
        add_element(cell_.pins);
        return push(Shape::cell_pin, ec);
    case Shape::properties:
        ++frame.items;
        add_element(part_.properties);
        return push(Shape::property, ec);
    case Shape::symbols:
        ++frame.items;
        add_element(part_.symbols);
        if (building_ && !spare_pins_.empty()) {
            std::vector<SymbolPin>& pins = part_.symbols.back().pins;
            pins = std::move(spare_pins_.back());
            pins.clear();
            spare_pins_.pop_back();
        }
        return push(Shape::symbol, ec);
    case Shape::symbol_pins:
        ++frame.items;
        add_element(part_.symbols.back().pins);
        return push(Shape::symbol_pin, ec);
    default:
        break;
    }
    return wrong_type(ec);  // a getter is taken as the common case
}

// The common case: an object with all its members, not a record nor the
// document.
inline bool ShapeHandler::on_object_end(std::size_t, error_code& ec) {
    Frame* const frame = top_;
    // Such an object is never at depth 1, where the document or a record
    // alone stands, so the frame before it is the stack's.
    if (frame->next->is_end() && frame->shape > Shape::part) {
        top_ = frame - 1;
        --depth_;
        ++objects_ended_;
        return true;
    }
    return end_object(ec);
}

bool ShapeHandler::end_object(error_code& ec) {
    Frame& frame = top();
    if (frame.next != frame.members + frame.size) {
        const std::string_view missing = frame.next->key;
        if (frame.shape == Shape::head) {
            return stop(ec, not_a_document);
        }
        if (missing == "count") {
            return cut_short(ec);
        }
        return stop(ec, "member \"" + std::string(missing) + "\" missing");
    }
    const Shape ended = frame.shape;
    top_ = --depth_ == 0 ? &root_ : &stack_[depth_ - 1];
    ++objects_ended_;
    if (ended == Shape::cell || ended == Shape::part) {
        end_record();
    }
    if (depth_ == 0) {
        document_end_ = record_alone_ ? ready_places_[ready_ - 1].end : offset_of(find_close_brace()) + 1;
        document_read_ = true;
    }
    return true;
}

bool ShapeHandler::on_array_begin(error_code& ec) {
    if (depth_ == 0 || is_array(top().shape)) {
        return wrong_type(ec);
    }
    const Member& member = top().next[-1];
    if (member.kind == Kind::xy) {
        cell_.pins.back().xy_raw.emplace(0, 0);
    } else if (member.kind != Kind::array) {
        return wrong_type(ec);
    }
    head_read_ = head_read_ || member.inner == Shape::records;
    return push(member.inner, ec);
}

bool ShapeHandler::on_array_end(std::size_t, error_code& ec) {
    if (top().shape == Shape::xy && top().items != 2) {
        return wrong_type(ec);
    }
    top_ = --depth_ == 0 ? &root_ : &stack_[depth_ - 1];
    return true;
}

bool ShapeHandler::on_key_part(string_view s, std::size_t, error_code&) {
    if (key_.empty()) {
        // A part unescaped from the input begins just after the quote; one
        // the parser unescaped in its own buffer ends at the piece's end.
        key_quote_ = opening_quote(within(s.data(), piece_data_, piece_data_end_) ? s.data() : piece_data_end_);
    }
    key_.append(s.data(), s.size());
    return true;
}

std::uint64_t ShapeHandler::key_offset(const char* stop) const {
    return key_.empty() ? opening_quote(stop) : key_quote_;
}

// The quote that opens the key the bytes before `p` in this piece are in:
// the last quote before p that no backslash escapes (an odd run of them);
// with none, the last byte of the piece before.
std::uint64_t ShapeHandler::opening_quote(const char* p) const {
    while (p != piece_data_) {
        if (*--p == '"') {
            const char* run = p;
            while (run != piece_data_ && run[-1] == '\\') {
                --run;
            }
            if ((p - run) % 2 == 0) {
                return offset_of(p);
            }
        }
    }
    return piece_offset_ - 1;
}

// The handlers the parser calls most (on_key, on_int64) are inline, their
// common case kept short and the rest out of line: the parser is
// instantiated in this file.
inline bool ShapeHandler::on_key(string_view s, std::size_t, error_code& ec) {
    // The common case: the key that comes next, read whole (after the last
    // member comes their end, which no key matches).
    Frame& frame = top();
    const Member& expected = *frame.next;
    if (key_.empty() && same_key(s.data(), s.size(), expected)) {
        ++frame.next;
        if (expected.marks) {
            mark_key_end(s);
        }
        return true;
    }
    return take_key(s, ec);
}

bool ShapeHandler::take_key(string_view s, error_code& ec) {
    std::string_view key(s.data(), s.size());
    if (!key_.empty()) {
        key_.append(s.data(), s.size());
        key = key_;
    }
    Frame& frame = top();
    const int next = member_index(frame) + 1;
    if (next < frame.size && same_key(key.data(), key.size(), frame.members[next])) {
        ++frame.next;
        key_.clear();
        if (frame.members[next].marks) {
            mark_key_end(s);
        }
        return true;
    }
    if (frame.shape == Shape::head) {
        return stop(ec, not_a_document);
    }
    for (int i = 0; i < frame.size && next < frame.size; ++i) {
        if (key == frame.members[i].key) {
            return stop(ec, "member \"" + std::string(key) + "\" out of order: \"" +
                                std::string(frame.members[next].key) + "\" comes first");
        }
    }
    return stop(ec, "unexpected member " + json_string(key));
}

inline std::int32_t* ShapeHandler::int_member() {
    const Frame& frame = top();
    // The member is told by its place in its table.
    const Member* const read = frame.next - 1;
    switch (frame.shape) {
    case Shape::cell_document:
        return read == &cell_document_members.members[1] ? &head_.base_unit_hr : &head_.base_unit_code;
    case Shape::cell: return &cell_.id;
    case Shape::cell_pin: {
        CellPin& pin = cell_.pins.back();
        const Member* const m = cell_pin_members.members;
        return read == m ? &pin.id : read == m + 3 ? &pin.location_hr : read == m + 4 ? &pin.rotation_hr : &pin.rotation_raw;
    }
    case Shape::part: return &part_.id;
    case Shape::property: {
        Property& property = part_.properties.back();
        const Member* const m = property_members.members;
        return read == m ? &property.property_id : read == m + 1 ? &property.registry_id : &property.value_id;
    }
    case Shape::symbol: return &part_.symbols.back().id;
    case Shape::symbol_pin: {
        SymbolPin& pin = part_.symbols.back().pins.back();
        const Member* const m = symbol_pin_members.members;
        return read == m ? &pin.id : read == m + 2 ? &pin.ordinal_hr : &pin.ordinal;
    }
    case Shape::getter: return &getter_->hr;
    default: return nullptr;
    }
}

std::string* ShapeHandler::text_member() {
    return top().shape == Shape::cell ? &cell_.name : &part_.name;
}

bool ShapeHandler::take_string(string_view s, bool last, error_code& ec) {
    if (string_ == nullptr) {
        if (depth_ == 0 || is_array(top().shape)) {
            return wrong_type(ec);
        }
        switch (top().next[-1].kind) {
        case Kind::mode:
            mode_offset_ = piece_offset_ - 1;
            string_ = &mode_;
            break;
        case Kind::text: string_ = text_member(); break;
        case Kind::getter_value:
            if (getter_->hr < 0) {
                return stop(ec, "member \"value\" not null with a negative \"hr\"");
            }
            string_ = building_ ? &getter_->value.emplace() : &discarded_;
            break;
        default: return wrong_type(ec);
        }
    }
    if (string_ != &discarded_) {
        string_->append(s.data(), s.size());
    }
    if (!last) {
        return true;
    }
    string_ = nullptr;
    if (top().shape != Shape::head) {
        return true;
    }
    if (mode_ == "cell") {
        head_.mode = DocumentMode::cell;
    } else if (mode_ == "parts") {
        head_.mode = DocumentMode::parts;
    } else {
        return stop(ec, not_a_document);
    }
    // The rest of the document's members follow from its mode.
    const Shape shape = head_.mode == DocumentMode::cell ? Shape::cell_document : Shape::parts_document;
    const Members table = members(shape);
    top() = Frame{shape, table.begin, table.size, table.begin + 1, 0};
    return true;
}

bool ShapeHandler::on_string_part(string_view s, std::size_t, error_code& ec) {
    return take_string(s, false, ec);
}

inline bool ShapeHandler::on_string(string_view s, std::size_t, error_code& ec) {
    // The common case: a getter's text, read whole.
    if (string_ == nullptr && top_->shape == Shape::getter && top_->next == getter_members.members + 2 && getter_->hr >= 0) {
        if (building_) {
            getter_->value.emplace(TextBytes{s.data()}, TextBytes{s.data() + s.size()});
        }
        return true;
    }
    return take_string(s, true, ec);
}

bool ShapeHandler::take_number(std::int64_t value, bool in_range, error_code& ec) {
    if (depth_ == 0) {
        return wrong_type(ec);
    }
    Frame& frame = top();
    if (frame.shape == Shape::xy) {
        if (!in_range || frame.items == 2) {
            return wrong_type(ec);
        }
        auto& xy = *cell_.pins.back().xy_raw;
        (frame.items++ == 0 ? xy.first : xy.second) = static_cast<std::int32_t>(value);
        return true;
    }
    if (is_array(frame.shape)) {
        return wrong_type(ec);
    }
    const Kind kind = frame.next[-1].kind;
    if (kind == Kind::count) {
        if (!in_range || value < 0) {
            return wrong_type(ec);
        }
        if (value != records_) {
            return cut_short(ec);
        }
        count_ = static_cast<std::uint32_t>(value);
        return true;
    }
    if (kind != Kind::int32 || !in_range) {
        return wrong_type(ec);
    }
    *int_member() = static_cast<std::int32_t>(value);
    return true;
}

bool ShapeHandler::on_number_part(string_view, error_code&) { return true; }

inline bool ShapeHandler::on_int64(std::int64_t i, string_view, error_code& ec) {
    const bool in_range =
        i >= std::numeric_limits<std::int32_t>::min() && i <= std::numeric_limits<std::int32_t>::max();
    if (in_range && top_->next[-1].kind == Kind::int32) {
        *int_member() = static_cast<std::int32_t>(i);
        return true;
    }
    return take_number(i, in_range, ec);
}

bool ShapeHandler::on_uint64(std::uint64_t, string_view, error_code& ec) {
    return take_number(0, false, ec);
}

bool ShapeHandler::on_double(double, string_view, error_code& ec) { return take_number(0, false, ec); }

bool ShapeHandler::on_bool(bool, error_code& ec) { return wrong_type(ec); }

bool ShapeHandler::on_null(error_code& ec) {
    if (depth_ == 0 || is_array(top().shape)) {
        return wrong_type(ec);
    }
    const Kind kind = top().next[-1].kind;
    if (kind == Kind::getter_value) {
        return getter_->hr < 0 || stop(ec, "member \"value\" null with a non-negative \"hr\"");
    }
    return kind == Kind::xy || wrong_type(ec);
}

bool ShapeHandler::on_comment_part(string_view, error_code&) { return true; }
bool ShapeHandler::on_comment(string_view, error_code&) { return true; }

std::unique_ptr<ShapeParser> make_shape_parser(std::optional<DocumentMode> record_alone,
                                               RecordDigests digests) {
    return std::make_unique<ShapeParser>(boost::json::parse_options(), record_alone, digests);
}

std::size_t feed_shape_parser(ShapeParser& parser, const char* data, std::size_t size,
                              boost::json::error_code& ec) {
    return parser.write_some(true, data, size, ec);
}
