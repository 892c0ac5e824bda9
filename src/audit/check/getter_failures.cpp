#include "audit/check/getter_failures.h"

#include <cstdio>
#include <string>
#include <vector>

#include "audit/check/labels.h"
#include "document/json_string.h"

namespace {

template <class Object, std::size_t N>
constexpr int counted_members(const Member<Object> (&rows)[N]) {
    int count = 0;
    for (const Member<Object>& row : rows) {
        count += counted(row);
    }
    return count;
}

// The counted members of both documents are numbered in the order of the
// tables, depth first: a cell document's head, a cell's own members, its
// pins'; a part's own, its properties', its symbols', their pins'. Each
// object's lists come after its own members (members.h holds the tables to
// it), so an object's own members are numbered before its elements'.
constexpr int head_first = 0;
constexpr int cell_first = head_first + counted_members(members_of::cell_document);
constexpr int cell_pin_first = cell_first + counted_members(members_of::cell);
constexpr int part_first = cell_pin_first + counted_members(members_of::cell_pin);
constexpr int property_first = part_first + counted_members(members_of::part);
constexpr int symbol_first = property_first + counted_members(members_of::property);
constexpr int symbol_pin_first = symbol_first + counted_members(members_of::symbol);

// A counted member as a finding's path names it, and the document it is of.
struct Counted {
    std::string path;
    Source source;
};

template <class Object, std::size_t N>
void add_paths(std::vector<Counted>& paths, const Member<Object> (&rows)[N], const std::string& prefix,
               Source source) {
    for (const Member<Object>& row : rows) {
        if (counted(row)) {
            paths.push_back({prefix + std::string(row.key), source});
        }
    }
}

std::string step(Shape list) { return std::string(element_name(list)) + " / "; }

// By number: added in the order the members are numbered in.
const std::vector<Counted>& counted_paths() {
    static const std::vector<Counted> paths = [] {
        std::vector<Counted> made;
        add_paths(made, members_of::cell_document, "", Source::cells);
        add_paths(made, members_of::cell, "", Source::cells);
        add_paths(made, members_of::cell_pin, step(Shape::pins), Source::cells);
        add_paths(made, members_of::part, "", Source::parts);
        add_paths(made, members_of::property, step(Shape::properties), Source::parts);
        add_paths(made, members_of::symbol, step(Shape::symbols), Source::parts);
        add_paths(made, members_of::symbol_pin, step(Shape::symbols) + step(Shape::symbol_pins), Source::parts);
        return made;
    }();
    return paths;
}

// The results of the counted members OR-ed together: negative when any is.
template <class Object, std::size_t N>
std::int32_t any_result(const Object& object, const Member<Object> (&rows)[N]) {
    std::int32_t any = 0;
    for (const Member<Object>& row : rows) {
        if (counted(row)) {
            any |= result_of(object, row);
        }
    }
    return any;
}

std::string result_text(std::int32_t hr) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(static_cast<std::uint32_t>(hr)));
    return "hr " + std::to_string(hr) + " (" + hex + ")";
}

}  // namespace

void GetterFailures::note(int member, std::int32_t hr, const std::string* record) {
    if (hr >= 0) {
        return;
    }
    Failures& failures = failures_[{member, hr}];
    ++failures.elements;
    if (record && failures.last_record != record_serial_) {
        failures.last_record = record_serial_;
        ++failures.records;
        if (failures.first_records.size() < few) {
            failures.first_records.push_back(json_string(*record));
        }
    }
}

template <class Object, std::size_t N>
void GetterFailures::note_members(const Object& object, const Member<Object> (&rows)[N], int first,
                                  const std::string* record) {
    for (const Member<Object>& row : rows) {
        if (counted(row)) {
            note(first++, result_of(object, row), record);
        }
    }
}

void GetterFailures::note_head(const DocumentHead& head) {
    if (head.mode == DocumentMode::cell) {
        note_members(head, members_of::cell_document, head_first, nullptr);
    }
}

// A result is negative when its getter failed: the results of a record
// OR-ed together are negative when any is, which a record with none, the
// common case, tells at the cost of an OR a result.
void GetterFailures::note_cell(const Cell& cell) {
    ++record_serial_;
    std::int32_t any = any_result(cell, members_of::cell);
    for (const CellPin& pin : cell.pins) {
        any |= any_result(pin, members_of::cell_pin);
    }
    if (any >= 0) {
        return;
    }
    note_members(cell, members_of::cell, cell_first, &cell.name);
    for (const CellPin& pin : cell.pins) {
        note_members(pin, members_of::cell_pin, cell_pin_first, &cell.name);
    }
}

void GetterFailures::note_part(const Part& part) {
    ++record_serial_;
    std::int32_t any = any_result(part, members_of::part);
    for (const Property& property : part.properties) {
        any |= any_result(property, members_of::property);
    }
    for (const Symbol& symbol : part.symbols) {
        any |= any_result(symbol, members_of::symbol);
        for (const SymbolPin& pin : symbol.pins) {
            any |= any_result(pin, members_of::symbol_pin);
        }
    }
    if (any >= 0) {
        return;
    }
    note_members(part, members_of::part, part_first, &part.name);
    for (const Property& property : part.properties) {
        note_members(property, members_of::property, property_first, &part.name);
    }
    for (const Symbol& symbol : part.symbols) {
        note_members(symbol, members_of::symbol, symbol_first, &part.name);
        for (const SymbolPin& pin : symbol.pins) {
            note_members(pin, members_of::symbol_pin, symbol_pin_first, &part.name);
        }
    }
}

void GetterFailures::report(Findings& found) const {
    for (const auto& [key, failures] : failures_) {
        const Counted& member = counted_paths()[key.first];
        const std::string result = result_text(key.second);
        std::string message = member.path + ": the getter failed with " + result;
        if (failures.records == 0) {
            message += " in the document's head";
        } else {
            const char* kind = member.source == Source::cells ? "cell" : "part";
            message += ", " + counted(failures.elements, "time") + " in " + counted(failures.records, kind) + ": " +
                       first_few(failures.first_records, failures.records);
        }
        found.push_back({Rule::getter_failed, member.source, many_records, member.path + " / hr " + std::to_string(key.second),
                         message});
    }
}
