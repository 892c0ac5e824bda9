#include "audit/check/getter_failures.h"

#include <cstdio>

#include "audit/check/labels.h"
#include "document/json_string.h"

namespace {

// Every getter member of both documents, as a finding's path names it.
struct Member {
    const char* path;
    Source source;
};
constexpr Member members[] = {
    {"base_unit_hr", Source::cells},
    {"description", Source::cells},
    {"pin / name", Source::cells},
    {"pin / padstack", Source::cells},
    {"pin / location_hr", Source::cells},
    {"pin / rotation_hr", Source::cells},
    {"part_name", Source::parts},
    {"part_label", Source::parts},
    {"top_cell_name", Source::parts},
    {"bottom_cell_name", Source::parts},
    {"property / name", Source::parts},
    {"property / text", Source::parts},
    {"symbol / name", Source::parts},
    {"symbol / pin / name", Source::parts},
    {"symbol / pin / ordinal_hr", Source::parts},
};
enum MemberIndex {
    base_unit_hr,
    description,
    pin_name,
    pin_padstack,
    pin_location,
    pin_rotation,
    part_name,
    part_label,
    top_cell_name,
    bottom_cell_name,
    property_name,
    property_text,
    symbol_name,
    symbol_pin_name,
    symbol_pin_ordinal,
    member_count,
};
static_assert(sizeof members / sizeof members[0] == member_count, "one path for each member");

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

void GetterFailures::note_head(const DocumentHead& head) {
    if (head.mode == DocumentMode::cell) {
        note(base_unit_hr, head.base_unit_hr, nullptr);
    }
}

// A result is negative when its getter failed: the results of a record
// OR-ed together are negative when any is, which a record with none, the
// common case, tells at the cost of an OR a result.
void GetterFailures::note_cell(const Cell& cell) {
    ++record_serial_;
    std::int32_t any = cell.description.hr;
    for (const CellPin& pin : cell.pins) {
        any |= pin.name.hr | pin.padstack.hr | pin.location_hr | pin.rotation_hr;
    }
    if (any >= 0) {
        return;
    }
    note(description, cell.description.hr, &cell.name);
    for (const CellPin& pin : cell.pins) {
        note(pin_name, pin.name.hr, &cell.name);
        note(pin_padstack, pin.padstack.hr, &cell.name);
        note(pin_location, pin.location_hr, &cell.name);
        note(pin_rotation, pin.rotation_hr, &cell.name);
    }
}

void GetterFailures::note_part(const Part& part) {
    ++record_serial_;
    std::int32_t any = part.part_name.hr | part.part_label.hr | part.top_cell_name.hr | part.bottom_cell_name.hr;
    for (const Property& property : part.properties) {
        any |= property.name.hr | property.text.hr;
    }
    for (const Symbol& symbol : part.symbols) {
        any |= symbol.name.hr;
        for (const SymbolPin& pin : symbol.pins) {
            any |= pin.name.hr | pin.ordinal_hr;
        }
    }
    if (any >= 0) {
        return;
    }
    note(part_name, part.part_name.hr, &part.name);
    note(part_label, part.part_label.hr, &part.name);
    note(top_cell_name, part.top_cell_name.hr, &part.name);
    note(bottom_cell_name, part.bottom_cell_name.hr, &part.name);
    for (const Property& property : part.properties) {
        note(property_name, property.name.hr, &part.name);
        note(property_text, property.text.hr, &part.name);
    }
    for (const Symbol& symbol : part.symbols) {
        note(symbol_name, symbol.name.hr, &part.name);
        for (const SymbolPin& pin : symbol.pins) {
            note(symbol_pin_name, pin.name.hr, &part.name);
            note(symbol_pin_ordinal, pin.ordinal_hr, &part.name);
        }
    }
}

void GetterFailures::report(Findings& found) const {
    for (const auto& [key, failures] : failures_) {
        const Member& member = members[key.first];
        const std::string result = result_text(key.second);
        std::string message = std::string(member.path) + ": the getter failed with " + result;
        if (failures.records == 0) {
            message += " in the document's head";
        } else {
            const char* kind = member.source == Source::cells ? "cell" : "part";
            message += ", " + counted(failures.elements, "time") + " in " + counted(failures.records, kind) + ": " +
                       first_few(failures.first_records, failures.records);
        }
        found.push_back({Rule::getter_failed, member.source, many_records, std::string(member.path) + " / hr " + std::to_string(key.second),
                         message});
    }
}
