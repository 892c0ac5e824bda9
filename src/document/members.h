// The members of every object of a complib-dump document, in the order the
// dump writes them: each one's key, kind, the field of document.h that holds
// its value, and what it is to the tools that compare and count it. The
// reader checks a document against these tables and fills the fields they
// name; the diff compares, and the getter-failed rule counts, the members
// they list. The keys are member_keys/'s, which the dump writes too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "document/document.h"
#include "member_keys/member_keys.h"

// The document and its records first, then the other objects, then the
// arrays; then `none`, the shape of a member that holds no object or array.
enum class Shape : std::uint8_t {
    head,
    cell_document,
    parts_document,
    cell,
    part,
    cell_pin,
    property,
    symbol,
    symbol_pin,
    getter,
    records,
    pins,
    properties,
    symbols,
    symbol_pins,
    xy,
    none
};

enum class MemberKind : std::uint8_t { mode, int32, count, text, getter_value, getter, xy, array };

// What a member is to the tools that compare and count members.
enum class Role : std::uint8_t {
    frame,         // of the document or of a getter: neither compared nor counted
    key,           // the name a record is known by: what pairs records, no change of its own
    id,            // a number the library gives: renumbered when nothing else of its element changed
    value,         // compared; a getter's result is counted
    result_value,  // compared together with the result of its getter, where that result's row stands
    result,        // the result of the getter of the row `value_row`: compared with it, and counted
    list,          // the object's elements, of the shape `inner`
};

// Whether a change of the member (of a list: an element removed) can break
// a design that uses the record.
enum class Breaking : bool { no, yes };

using PinXY = std::optional<std::pair<std::int32_t, std::int32_t>>;

// A member of an object of type Object: one of the fields is set, by kind.
template <class Object>
struct Member {
    std::string_view key;
    MemberKind kind = MemberKind::array;
    Role role = Role::frame;
    Shape inner = Shape::none;  // of a getter or a list
    Breaking breaking = Breaking::no;
    std::size_t value_row = 0;  // of a result: the row of the value it is the result of
    std::int32_t Object::*number = nullptr;
    Getter Object::*getter = nullptr;
    std::string Object::*text = nullptr;
    PinXY Object::*xy = nullptr;
};

namespace member_rows {

// A row holding `field`, in the one pointer of its type.
template <class Object, class Field>
constexpr Member<Object> holding(Member<Object> row, Field Object::*field) {
    if constexpr (std::is_same_v<Field, std::int32_t>) {
        row.number = field;
    } else if constexpr (std::is_same_v<Field, Getter>) {
        row.getter = field;
    } else if constexpr (std::is_same_v<Field, std::string>) {
        row.text = field;
    } else {
        row.xy = field;
    }
    return row;
}

template <class Object>
constexpr Member<Object> frame(std::string_view key, MemberKind kind, Shape inner = Shape::none) {
    return Member<Object>{key, kind, Role::frame, inner};
}

template <class Object>
constexpr Member<Object> frame_number(std::string_view key, std::int32_t Object::*field) {
    return holding(Member<Object>{key, MemberKind::int32}, field);
}

template <class Object>
constexpr Member<Object> id(std::string_view key, std::int32_t Object::*field) {
    return holding(Member<Object>{key, MemberKind::int32, Role::id}, field);
}

template <class Object>
constexpr Member<Object> name(std::string_view key, std::string Object::*field) {
    return holding(Member<Object>{key, MemberKind::text, Role::key}, field);
}

template <class Object>
constexpr Member<Object> getter(std::string_view key, Getter Object::*field, Breaking breaking) {
    return holding(Member<Object>{key, MemberKind::getter, Role::value, Shape::getter, breaking}, field);
}

template <class Object>
constexpr Member<Object> result(std::string_view key, std::int32_t Object::*field, std::size_t value_row) {
    return holding(Member<Object>{key, MemberKind::int32, Role::result, Shape::none, Breaking::no, value_row}, field);
}

template <class Object>
constexpr Member<Object> result_value(std::string_view key, std::int32_t Object::*field, Breaking breaking) {
    return holding(Member<Object>{key, MemberKind::int32, Role::result_value, Shape::none, breaking}, field);
}

template <class Object>
constexpr Member<Object> result_xy(std::string_view key, PinXY Object::*field, Breaking breaking) {
    return holding(Member<Object>{key, MemberKind::xy, Role::result_value, Shape::xy, breaking}, field);
}

template <class Object>
constexpr Member<Object> list(std::string_view key, Shape inner, Breaking removal) {
    return Member<Object>{key, MemberKind::array, Role::list, inner, removal};
}

}  // namespace member_rows

// The tables, in the order of Shape, one for each object. A cell document's
// head and a parts document's begin with the same "mode".
namespace members_of {

using namespace member_rows;

inline constexpr Member<DocumentHead> cell_document[] = {
    frame<DocumentHead>(member_key::mode, MemberKind::mode),
    result(member_key::base_unit_hr, &DocumentHead::base_unit_hr, 2),
    result_value(member_key::base_unit_code, &DocumentHead::base_unit_code, Breaking::no),
    frame<DocumentHead>(member_key::records, MemberKind::array, Shape::records),
    frame<DocumentHead>(member_key::count, MemberKind::count),
};
inline constexpr Member<DocumentHead> parts_document[] = {
    cell_document[0],
    cell_document[3],
    cell_document[4],
};
inline constexpr Member<Cell> cell[] = {
    id(member_key::id, &Cell::id),
    name(member_key::name, &Cell::name),
    getter(member_key::description, &Cell::description, Breaking::no),
    list<Cell>(member_key::pins, Shape::pins, Breaking::yes),
};
inline constexpr Member<CellPin> cell_pin[] = {
    id(member_key::id, &CellPin::id),
    getter(member_key::name, &CellPin::name, Breaking::yes),
    getter(member_key::padstack, &CellPin::padstack, Breaking::yes),
    result(member_key::location_hr, &CellPin::location_hr, 6),
    result(member_key::rotation_hr, &CellPin::rotation_hr, 5),
    result_value(member_key::rotation_raw, &CellPin::rotation_raw, Breaking::yes),
    result_xy(member_key::xy_raw, &CellPin::xy_raw, Breaking::yes),
};
inline constexpr Member<Part> part[] = {
    id(member_key::id, &Part::id),
    name(member_key::name, &Part::name),
    getter(member_key::part_name, &Part::part_name, Breaking::no),
    getter(member_key::part_label, &Part::part_label, Breaking::no),
    getter(member_key::top_cell_name, &Part::top_cell_name, Breaking::yes),
    getter(member_key::bottom_cell_name, &Part::bottom_cell_name, Breaking::yes),
    list<Part>(member_key::properties, Shape::properties, Breaking::no),
    list<Part>(member_key::symbols, Shape::symbols, Breaking::yes),
};
inline constexpr Member<Property> property[] = {
    id(member_key::property_id, &Property::property_id),
    id(member_key::registry_id, &Property::registry_id),
    id(member_key::value_id, &Property::value_id),
    getter(member_key::name, &Property::name, Breaking::no),
    getter(member_key::text, &Property::text, Breaking::no),
};
inline constexpr Member<Symbol> symbol[] = {
    id(member_key::id, &Symbol::id),
    getter(member_key::name, &Symbol::name, Breaking::yes),
    list<Symbol>(member_key::pins, Shape::symbol_pins, Breaking::yes),
};
inline constexpr Member<SymbolPin> symbol_pin[] = {
    id(member_key::id, &SymbolPin::id),
    getter(member_key::name, &SymbolPin::name, Breaking::yes),
    result(member_key::ordinal_hr, &SymbolPin::ordinal_hr, 3),
    result_value(member_key::ordinal, &SymbolPin::ordinal, Breaking::yes),
};
inline constexpr Member<Getter> getter_object[] = {
    frame_number(member_key::hr, &Getter::hr),
    frame<Getter>(member_key::value, MemberKind::getter_value),
};

}  // namespace members_of

// The table of an object's type: table_of<CellPin>() is members_of::cell_pin.
template <class Object>
constexpr const auto& table_of();
template <>
constexpr const auto& table_of<Cell>() { return members_of::cell; }
template <>
constexpr const auto& table_of<CellPin>() { return members_of::cell_pin; }
template <>
constexpr const auto& table_of<Part>() { return members_of::part; }
template <>
constexpr const auto& table_of<Property>() { return members_of::property; }
template <>
constexpr const auto& table_of<Symbol>() { return members_of::symbol; }
template <>
constexpr const auto& table_of<SymbolPin>() { return members_of::symbol_pin; }

// The id an element is added or removed with: its first id member.
template <class Object>
std::int32_t element_id(const Object& object) {
    for (const auto& row : table_of<Object>()) {
        if (row.role == Role::id) {
            return object.*row.number;
        }
    }
    return 0;
}

// What an element of a list is called in a path: `pin "1"`, `symbol "U" / pin "2"`.
constexpr const char* element_name(Shape list) {
    switch (list) {
    case Shape::pins:
    case Shape::symbol_pins: return "pin";
    case Shape::properties: return "property";
    case Shape::symbols: return "symbol";
    default: return "";
    }
}

// The row of a table's list of elements of `inner`; made where a constant
// is, a table with no such list does not compile.
template <class Object, std::size_t N>
constexpr const Member<Object>& list_row(const Member<Object> (&table)[N], Shape inner) {
    for (const Member<Object>& row : table) {
        if (row.role == Role::list && row.inner == inner) {
            return row;
        }
    }
    throw std::logic_error("no such list");
}

// Whether a row's getter result is what the getter-failed rule counts.
template <class Object>
constexpr bool counted(const Member<Object>& row) {
    return row.role == Role::result || (row.kind == MemberKind::getter && row.role != Role::frame);
}

// The result of a counted row's getter.
template <class Object>
std::int32_t result_of(const Object& object, const Member<Object>& row) {
    return row.kind == MemberKind::getter ? (object.*row.getter).hr : object.*row.number;
}

// The rules the tables keep to and the code that iterates them relies on:
// each row's field set for its kind, each result naming the row of a value
// that takes a result, a list's row after its object's other rows.
template <class Object, std::size_t N>
constexpr bool well_formed(const Member<Object> (&table)[N]) {
    bool lists = false;
    std::size_t results = 0;
    std::size_t result_values = 0;
    for (const Member<Object>& row : table) {
        const bool field = row.kind == MemberKind::int32  ? row.number != nullptr
                           : row.kind == MemberKind::getter ? row.getter != nullptr
                           : row.kind == MemberKind::text   ? row.text != nullptr
                           : row.kind == MemberKind::xy     ? row.xy != nullptr
                                                            : true;
        if (!field || (lists && row.role != Role::list && row.role != Role::frame) || row.key.size() < 2 ||
            row.key.size() > 16) {
            return false;
        }
        lists = lists || row.role == Role::list;
        if (row.role == Role::result) {
            ++results;
            if (row.value_row >= N || table[row.value_row].role != Role::result_value) {
                return false;
            }
        }
        result_values += row.role == Role::result_value;
    }
    return results == result_values;
}

// Whether `result` is the result of the getter of `value` in `table`: what
// a result's row number stands for.
template <class Object, std::size_t N, class Value>
constexpr bool result_of_value(const Member<Object> (&table)[N], std::int32_t Object::*result, Value Object::*value) {
    for (const Member<Object>& row : table) {
        if (row.role == Role::result && row.number == result) {
            const Member<Object>& of = table[row.value_row];
            if constexpr (std::is_same_v<Value, PinXY>) {
                return of.xy == value;
            } else {
                return of.number == value;
            }
        }
    }
    return false;
}

static_assert(result_of_value(members_of::cell_document, &DocumentHead::base_unit_hr, &DocumentHead::base_unit_code));
static_assert(result_of_value(members_of::cell_pin, &CellPin::location_hr, &CellPin::xy_raw));
static_assert(result_of_value(members_of::cell_pin, &CellPin::rotation_hr, &CellPin::rotation_raw));
static_assert(result_of_value(members_of::symbol_pin, &SymbolPin::ordinal_hr, &SymbolPin::ordinal));
static_assert(well_formed(members_of::cell_document));
static_assert(well_formed(members_of::parts_document));
static_assert(well_formed(members_of::cell));
static_assert(well_formed(members_of::cell_pin));
static_assert(well_formed(members_of::part));
static_assert(well_formed(members_of::property));
static_assert(well_formed(members_of::symbol));
static_assert(well_formed(members_of::symbol_pin));
static_assert(well_formed(members_of::getter_object));
