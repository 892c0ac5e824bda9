#include "document/shape.h"

#include <boost/json/basic_parser_impl.hpp>

#include <cstddef>
#include <iterator>
#include <limits>
#include <string_view>
#include <utility>

#include "document/json_string.h"
#include "document/shape_members.h"
#include "member_keys/member_keys.h"

namespace {

const char* const not_a_document = "not a complib-dump document";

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
    root_.shape = Shape::xy;
    root_.members = root_.next = shape_tables::array.begin;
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
    scan_.piece(data, size, offset);
}

// The open record's part of the piece is digested now.
void ShapeHandler::piece_done() {
    if (document_read_) {
        return;  // a record read alone is followed by the rest of its document
    }
    scan_.piece_done();
    if (hash_ && record_open_) {
        if (record_first_ != nullptr) {
            hash_->reset();
            hash_->add(record_first_, scan_.data_end());
            record_first_ = nullptr;
        } else {
            hash_->add(scan_.data(), scan_.data_end());
        }
    }
}

inline int ShapeHandler::member_index(const Frame& frame) {
    return static_cast<int>(frame.next - frame.members) - 1;
}

Shape ShapeHandler::record_shape() const {
    return head_.mode == DocumentMode::cell ? Shape::cell : Shape::part;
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
    if (key.empty() || key == member_key::mode) {
        return stop(ec, not_a_document);
    }
    return stop(ec, "member \"" + std::string(key) + "\" of the wrong type");
}

inline bool ShapeHandler::push(Shape shape, error_code& ec) {
    if (depth_ == stack_.size()) {
        return wrong_type(ec);
    }
    const ShapeMembers table = members(shape);
    top_ = &stack_[depth_++];
    *top_ = Frame{shape, table.begin, table.size, table.begin, 0};
    return true;
}

namespace {

// An object's members as they are before it is read, but its lists.
template <class Object, std::size_t N>
void clear_members(Object& object, const Member<Object> (&rows)[N]) {
    for (const Member<Object>& row : rows) {
        switch (row.kind) {
        case MemberKind::int32: object.*row.number = 0; break;
        case MemberKind::text: (object.*row.text).clear(); break;
        case MemberKind::getter: object.*row.getter = Getter(); break;
        default: break;
        }
    }
}

}  // namespace

void ShapeHandler::begin_record() {
    record_first_ = scan_.find_open_brace();
    record_begin_ = scan_.offset_of(record_first_);
    record_open_ = true;
    if (!building_) {
        // The elements of a record not built are read into one element of
        // each list, again and again.
        cell_.name.clear();
        part_.name.clear();
    } else if (head_.mode == DocumentMode::cell) {
        clear_members(cell_, members_of::cell);
        cell_.pins.clear();
    } else {
        clear_members(part_, members_of::part);
        part_.properties.clear();
        for (Symbol& symbol : part_.symbols) {
            spare_pins_.push_back(std::move(symbol.pins));
        }
        part_.symbols.clear();
    }
}

void ShapeHandler::end_record() {
    const char* const close = scan_.find_close_brace();
    RecordPlace place{record_begin_, scan_.offset_of(close) + 1, RecordDigest()};
    if (hash_) {
        if (record_first_ != nullptr) {
            place.digest = digest_of(record_first_, close + 1);
        } else {
            hash_->add(scan_.data(), close + 1);
            place.digest = hash_->digest();
        }
    }
    record_first_ = nullptr;
    record_open_ = false;
    ++records_;
    const bool cell = head_.mode == DocumentMode::cell;
    if (building_) {
        cell ? swap(cell_, queue_.next_cell()) : swap(part_, queue_.next_part());
    } else {
        RecordKey& key = queue_.next_key();
        key.id = cell ? cell_.id : part_.id;
        key.name.swap(cell ? cell_.name : part_.name);
    }
    queue_.added(place);
}

template <class Item>
void ShapeHandler::add_element(std::vector<Item>& items) {
    if (building_ || items.empty()) {
        items.emplace_back();
    }
}

bool ShapeHandler::on_document_begin(error_code&) { return true; }
bool ShapeHandler::on_document_end(error_code&) { return true; }

// The field of the member read last, by its row in its object's table
// (the frame's members are that table's rows: shape_members.h); `pick`
// takes the object and the row.
template <class Field, class Pick>
inline Field* ShapeHandler::field_of(Pick pick) {
    const Frame& frame = top();
    const int row = member_index(frame);
    switch (frame.shape) {
    case Shape::cell_document: return pick(head_, members_of::cell_document[row]);
    case Shape::parts_document: return pick(head_, members_of::parts_document[row]);
    case Shape::cell: return pick(cell_, members_of::cell[row]);
    case Shape::cell_pin: return pick(cell_.pins.back(), members_of::cell_pin[row]);
    case Shape::part: return pick(part_, members_of::part[row]);
    case Shape::property: return pick(part_.properties.back(), members_of::property[row]);
    case Shape::symbol: return pick(part_.symbols.back(), members_of::symbol[row]);
    case Shape::symbol_pin: return pick(part_.symbols.back().pins.back(), members_of::symbol_pin[row]);
    case Shape::getter: return pick(*getter_, members_of::getter_object[row]);
    default: return nullptr;
    }
}

inline Getter* ShapeHandler::getter_member() {
    return field_of<Getter>([](auto& object, const auto& row) { return &(object.*row.getter); });
}

// The common case: a getter, the value of an object's member.
inline bool ShapeHandler::on_object_begin(error_code& ec) {
    if (top_->next[-1].kind == MemberKind::getter) {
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
        scan_.object_ended();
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
        if (missing == member_key::count) {
            return cut_short(ec);
        }
        return stop(ec, "member \"" + std::string(missing) + "\" missing");
    }
    const Shape ended = frame.shape;
    top_ = --depth_ == 0 ? &root_ : &stack_[depth_ - 1];
    scan_.object_ended();
    if (ended == Shape::cell || ended == Shape::part) {
        end_record();
    }
    if (depth_ == 0) {
        // A record read alone is followed by the rest of its document: no
        // end of the document is looked for.
        if (!record_alone_) {
            document_end_ = scan_.offset_of(scan_.find_close_brace()) + 1;
        }
        document_read_ = true;
    }
    return true;
}

bool ShapeHandler::on_array_begin(error_code& ec) {
    if (depth_ == 0 || is_array(top().shape)) {
        return wrong_type(ec);
    }
    const ShapeMember& member = top().next[-1];
    if (member.kind == MemberKind::xy) {
        xy_ = xy_member();
        xy_->emplace(0, 0);
    } else if (member.kind != MemberKind::array) {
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
        key_quote_ = scan_.opening_quote(scan_.in_piece(s.data()) ? s.data() : scan_.data_end());
    }
    key_.append(s.data(), s.size());
    return true;
}

std::uint64_t ShapeHandler::key_offset(const char* stop) const {
    return key_.empty() ? scan_.opening_quote(stop) : key_quote_;
}

// The handlers the parser calls most (on_key, on_int64) are inline, their
// common case kept short and the rest out of line: the parser is
// instantiated in this file.
inline bool ShapeHandler::on_key(string_view s, std::size_t, error_code& ec) {
    // The common case: the key that comes next, read whole (after the last
    // member comes their end, which no key matches).
    Frame& frame = top();
    const ShapeMember& expected = *frame.next;
    if (key_.empty() && same_key(s.data(), s.size(), expected)) {
        ++frame.next;
        if (expected.marks) {
            scan_.mark_key_end(std::string_view(s.data(), s.size()));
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
            scan_.mark_key_end(std::string_view(s.data(), s.size()));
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
    return field_of<std::int32_t>([](auto& object, const auto& row) { return &(object.*row.number); });
}

std::string* ShapeHandler::text_member() {
    return field_of<std::string>([](auto& object, const auto& row) { return &(object.*row.text); });
}

inline PinXY* ShapeHandler::xy_member() {
    return field_of<PinXY>([](auto& object, const auto& row) { return &(object.*row.xy); });
}

// The mode is its document's first member (take_string), a getter's value
// its second (on_string).
static_assert(members_of::cell_document[0].kind == MemberKind::mode);
static_assert(members_of::parts_document[0].kind == MemberKind::mode);
static_assert(members_of::getter_object[1].kind == MemberKind::getter_value);
static_assert(std::size(members_of::getter_object) == 2);

bool ShapeHandler::take_string(string_view s, bool last, error_code& ec) {
    if (string_ == nullptr) {
        if (depth_ == 0 || is_array(top().shape)) {
            return wrong_type(ec);
        }
        switch (top().next[-1].kind) {
        case MemberKind::mode:
            mode_offset_ = scan_.piece_offset() - 1;
            string_ = &mode_;
            break;
        case MemberKind::text: string_ = text_member(); break;
        case MemberKind::getter_value:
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
    const ShapeMembers table = members(shape);
    top() = Frame{shape, table.begin, table.size, table.begin + 1, 0};
    return true;
}

bool ShapeHandler::on_string_part(string_view s, std::size_t, error_code& ec) {
    return take_string(s, false, ec);
}

inline bool ShapeHandler::on_string(string_view s, std::size_t, error_code& ec) {
    // The common case: a getter's text, read whole.
    if (string_ == nullptr && top_->shape == Shape::getter && top_->next == shape_tables::getter.members + 2 && getter_->hr >= 0) {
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
        auto& xy = **xy_;
        (frame.items++ == 0 ? xy.first : xy.second) = static_cast<std::int32_t>(value);
        return true;
    }
    if (is_array(frame.shape)) {
        return wrong_type(ec);
    }
    const MemberKind kind = frame.next[-1].kind;
    if (kind == MemberKind::count) {
        if (!in_range || value < 0) {
            return wrong_type(ec);
        }
        if (value != records_) {
            return cut_short(ec);
        }
        count_ = static_cast<std::uint32_t>(value);
        return true;
    }
    if (kind != MemberKind::int32 || !in_range) {
        return wrong_type(ec);
    }
    *int_member() = static_cast<std::int32_t>(value);
    return true;
}

bool ShapeHandler::on_number_part(string_view, error_code&) { return true; }

inline bool ShapeHandler::on_int64(std::int64_t i, string_view, error_code& ec) {
    const bool in_range =
        i >= std::numeric_limits<std::int32_t>::min() && i <= std::numeric_limits<std::int32_t>::max();
    if (in_range && top_->next[-1].kind == MemberKind::int32) {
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
    const MemberKind kind = top().next[-1].kind;
    if (kind == MemberKind::getter_value) {
        return getter_->hr < 0 || stop(ec, "member \"value\" null with a non-negative \"hr\"");
    }
    return kind == MemberKind::xy || wrong_type(ec);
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
