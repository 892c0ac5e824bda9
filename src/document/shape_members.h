// The reader's form of the member tables: each member with its key's bytes
// as the words the common case compares, each object's members in order
// then their end, by shape.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "document/members.h"

namespace shape_detail {

// The little-endian word of `width` bytes of a key from `at`.
constexpr std::uint32_t key_word(std::string_view key, std::size_t at, std::size_t width) {
    std::uint32_t word = 0;
    for (std::size_t i = width; i-- > 0;) {
        word = (word << 8) | static_cast<unsigned char>(key[at + i]);
    }
    return word;
}

}  // namespace shape_detail

// A member of an object, with its key's bytes as the words its common case
// compares: the first and the last four (two for a key shorter than four),
// then, for a key longer than eight, the four after the first four and the
// four before the last four. Every key has 2 to 16 bytes (members.h holds
// the tables to it). Made with no key, it is the end of its object's
// members, which no key matches.
struct ShapeMember {
    constexpr ShapeMember() = default;
    template <class Object>
    constexpr explicit ShapeMember(const Member<Object>& row)
        : key(row.key), kind(row.kind), inner(row.inner), size(static_cast<std::uint32_t>(row.key.size())),
          words{shape_detail::key_word(key, 0, width(key)),
                shape_detail::key_word(key, key.size() - width(key), width(key)),
                key.size() > 8 ? shape_detail::key_word(key, 4, 4) : 0,
                key.size() > 8 ? shape_detail::key_word(key, key.size() - 8, 4) : 0} {}

    static constexpr std::size_t width(std::string_view key) { return key.size() < 4 ? 2 : 4; }

    std::string_view key;
    MemberKind kind = MemberKind::array;
    Shape inner = Shape::none;  // of an array or an object member
    bool marks = false;         // its key marks where a search may begin

    constexpr bool is_end() const { return size == UINT32_MAX; }
    std::uint32_t size = UINT32_MAX;
    std::uint32_t words[4] = {};
};

// An object's members in order, then their end: row i of a table of
// members.h is members[i], so that the row of a member read is its place.
template <std::size_t N>
struct ShapeTable {
    ShapeMember members[N + 1];
};

// The last member's key marks where a search for the record's end may
// begin (see StructuralScan::mark_key_end) unless `mark_last` is false.
template <class Object, std::size_t N>
constexpr ShapeTable<N> shape_table(const Member<Object> (&rows)[N], bool mark_last = true) {
    ShapeTable<N> table{};
    for (std::size_t i = 0; i < N; ++i) {
        table.members[i] = ShapeMember(rows[i]);
    }
    table.members[N - 1].marks = mark_last;
    return table;
}

struct ShapeMembers {
    const ShapeMember* begin;
    int size;
};

namespace shape_tables {

// Before its mode, a document is read as an object of one member, the mode
// both modes' tables begin with.
inline constexpr Member<DocumentHead> head_rows[] = {members_of::cell_document[0]};
inline constexpr auto head = shape_table(head_rows);
inline constexpr auto cell_document = shape_table(members_of::cell_document);
inline constexpr auto parts_document = shape_table(members_of::parts_document);
inline constexpr auto cell = shape_table(members_of::cell);
inline constexpr auto cell_pin = shape_table(members_of::cell_pin);
inline constexpr auto part = shape_table(members_of::part);
inline constexpr auto property = shape_table(members_of::property);
inline constexpr auto symbol = shape_table(members_of::symbol);
inline constexpr auto symbol_pin = shape_table(members_of::symbol_pin);
// Not marked: every getter is followed by a member, or its object's last
// key, that marks a place near enough.
inline constexpr auto getter = shape_table(members_of::getter_object, false);

template <std::size_t N>
constexpr ShapeMembers of(const ShapeTable<N>& table) {
    return {table.members, static_cast<int>(N)};
}

// An array has no members: its frame's member read last stands before
// none, of no kind that a value of the common cases has.
inline constexpr ShapeMember no_members[2] = {};
inline constexpr ShapeMembers array = {no_members + 1, 0};

// By shape, in the order of Shape.
inline constexpr ShapeMembers by_shape[] = {
    of(head),     of(cell_document), of(parts_document), of(cell),   of(part),  of(cell_pin),
    of(property), of(symbol),        of(symbol_pin),     of(getter), array,     array,
    array,        array,             array,              array,
};
static_assert(sizeof by_shape / sizeof by_shape[0] == static_cast<std::size_t>(Shape::xy) + 1);

}  // namespace shape_tables

inline ShapeMembers members(Shape shape) { return shape_tables::by_shape[static_cast<std::size_t>(shape)]; }

inline bool is_array(Shape shape) { return shape >= Shape::records; }

namespace shape_detail {

template <class Word>
std::uint32_t load(const char* p) {
    Word bytes;
    std::memcpy(&bytes, p, sizeof bytes);
    return bytes;
}

}  // namespace shape_detail

// Compared here rather than by the C runtime's memcmp, which would be a
// call for every key of the document. The words are little-endian, as on
// every machine the tool runs on.
inline bool same_key(const char* key, std::size_t size, const ShapeMember& expected) {
    using shape_detail::load;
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
