#include "audit/diff/compare_records.h"

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "audit/diff/key_matching.h"
#include "audit/element_path.h"

namespace {

enum class Class : bool { not_breaking, breaking };

Value integer_value(std::int64_t number) {
    Value value;
    value.type = Value::Type::integer;
    value.integer = number;
    return value;
}

Value result_value(std::int32_t number, std::int32_t hr) {
    Value value = integer_value(number);
    value.hr = hr;
    return value;
}

Value getter_value(const Getter& getter) {
    Value value;
    if (getter.value) {
        value.type = Value::Type::text;
        value.text = *getter.value;
    }
    value.hr = getter.hr;
    return value;
}

Value location_value(const std::optional<std::pair<std::int32_t, std::int32_t>>& xy, std::int32_t hr) {
    Value value;
    if (xy) {
        value.type = Value::Type::xy;
        value.xy = *xy;
    }
    value.hr = hr;
    return value;
}

std::string joined(const std::string& path, const std::string& step) {
    return path.empty() ? step : path + " / " + step;
}

// Where in a document the changes being compared are.
struct Place {
    ChangeSink& sink;
    std::optional<std::string> record;
    std::uint32_t occurrence;
};

// The changes of one element's own members (not those of its elements): its
// ids are renumbered when nothing else of it changed, and changed otherwise.
class ElementDiff {
public:
    ElementDiff(const Place& place, std::string path, bool ambiguous)
        : place_(place), path_(std::move(path)), ambiguous_(ambiguous) {}
    ElementDiff(const ElementDiff&) = delete;
    ElementDiff& operator=(const ElementDiff&) = delete;

    void id(const char* name, std::int32_t old_id, std::int32_t new_id) {
        if (old_id != new_id) {
            pending_.push_back({change(name, integer_value(old_id), integer_value(new_id), false), true});
        }
    }

    void member(const char* name, Value old_value, Value new_value, Class kind) {
        if (old_value != new_value) {
            const bool breaking = kind == Class::breaking && !old_value.same_value(new_value);
            pending_.push_back({change(name, std::move(old_value), std::move(new_value), breaking), false});
            content_changed_ = true;
        }
    }

    // Hands the changes to the sink, once the last member is compared.
    void finish() {
        for (Pending& pending : pending_) {
            if (pending.is_id && !content_changed_) {
                pending.change.kind = ChangeKind::renumbered;
            }
            place_.sink.add(std::move(pending.change));
        }
        pending_.clear();
    }

private:
    struct Pending {
        Change change;
        bool is_id;
    };

    Change change(const char* name, Value old_value, Value new_value, bool breaking) const {
        Change made;
        made.kind = ChangeKind::changed;
        made.breaking = breaking;
        made.ambiguous = ambiguous_;
        made.record = place_.record;
        made.record_occurrence = place_.occurrence;
        made.path = joined(path_, name);
        made.old_value = std::move(old_value);
        made.new_value = std::move(new_value);
        return made;
    }

    const Place& place_;
    std::string path_;
    bool ambiguous_;
    std::vector<Pending> pending_;
    bool content_changed_ = false;
};

Change element_change(const Place& place, ChangeKind kind, std::string path, bool ambiguous,
                      std::int32_t id, bool breaking) {
    Change change;
    change.kind = kind;
    change.breaking = breaking;
    change.ambiguous = ambiguous;
    change.record = place.record;
    change.record_occurrence = place.occurrence;
    change.path = std::move(path);
    (kind == ChangeKind::added ? change.new_value : change.old_value) = integer_value(id);
    return change;
}

const std::optional<std::string>& getter_key(const Getter& name) {
    return name.value;
}

// Matches two lists of elements by name: compares each pair with `compare`
// (element path, ambiguous, old, new), and reports the rest added or removed.
// `ambiguous_above`: the element holding the lists was matched by occurrence.
template <typename Item, typename Compare>
void compare_lists(const Place& place, const std::string& path, bool ambiguous_above, const char* kind,
                   const std::vector<Item>& old_items, const std::vector<Item>& new_items,
                   Class removal, Compare compare) {
    const auto id_of = [](const Item& item) {
        if constexpr (std::is_same_v<Item, Property>) {
            return item.property_id;
        } else {
            return item.id;
        }
    };
    const auto key_of = [](const Item& item) -> const std::optional<std::string>& {
        return getter_key(item.name);
    };
    for (const Pairing& pairing : match_by_key(old_items, new_items, key_of)) {
        const std::string element_path = joined(path, element_label(kind, *pairing.key, pairing.ambiguous, pairing.occurrence));
        const bool ambiguous = ambiguous_above || pairing.ambiguous;
        if (pairing.old_index && pairing.new_index) {
            compare(element_path, ambiguous, old_items[*pairing.old_index], new_items[*pairing.new_index]);
        } else if (pairing.new_index) {
            place.sink.add(element_change(place, ChangeKind::added, element_path, ambiguous,
                                          id_of(new_items[*pairing.new_index]), false));
        } else {
            place.sink.add(element_change(place, ChangeKind::removed, element_path, ambiguous,
                                          id_of(old_items[*pairing.old_index]),
                                          removal == Class::breaking));
        }
    }
}

void compare_cell_pins(const Place& place, const std::string& path, bool ambiguous, const CellPin& old_pin,
                       const CellPin& new_pin) {
    ElementDiff diff(place, path, ambiguous);
    diff.id("id", old_pin.id, new_pin.id);
    diff.member("name", getter_value(old_pin.name), getter_value(new_pin.name), Class::breaking);
    diff.member("padstack", getter_value(old_pin.padstack), getter_value(new_pin.padstack), Class::breaking);
    diff.member("xy_raw", location_value(old_pin.xy_raw, old_pin.location_hr),
                location_value(new_pin.xy_raw, new_pin.location_hr), Class::breaking);
    diff.member("rotation_raw", result_value(old_pin.rotation_raw, old_pin.rotation_hr),
                result_value(new_pin.rotation_raw, new_pin.rotation_hr), Class::breaking);
    diff.finish();
}

void compare_properties(const Place& place, const std::string& path, bool ambiguous, const Property& old_property,
                        const Property& new_property) {
    ElementDiff diff(place, path, ambiguous);
    diff.id("property_id", old_property.property_id, new_property.property_id);
    diff.id("registry_id", old_property.registry_id, new_property.registry_id);
    diff.id("value_id", old_property.value_id, new_property.value_id);
    diff.member("name", getter_value(old_property.name), getter_value(new_property.name), Class::not_breaking);
    diff.member("text", getter_value(old_property.text), getter_value(new_property.text), Class::not_breaking);
    diff.finish();
}

void compare_symbol_pins(const Place& place, const std::string& path, bool ambiguous, const SymbolPin& old_pin,
                         const SymbolPin& new_pin) {
    ElementDiff diff(place, path, ambiguous);
    diff.id("id", old_pin.id, new_pin.id);
    diff.member("name", getter_value(old_pin.name), getter_value(new_pin.name), Class::breaking);
    diff.member("ordinal", result_value(old_pin.ordinal, old_pin.ordinal_hr),
                result_value(new_pin.ordinal, new_pin.ordinal_hr), Class::breaking);
    diff.finish();
}

void compare_symbols(const Place& place, const std::string& path, bool ambiguous, const Symbol& old_symbol,
                     const Symbol& new_symbol) {
    ElementDiff diff(place, path, ambiguous);
    diff.id("id", old_symbol.id, new_symbol.id);
    diff.member("name", getter_value(old_symbol.name), getter_value(new_symbol.name), Class::breaking);
    diff.finish();
    compare_lists(place, path, ambiguous, "pin", old_symbol.pins, new_symbol.pins, Class::breaking,
                  [&](const std::string& pin_path, bool pin_ambiguous, const SymbolPin& old_pin,
                      const SymbolPin& new_pin) {
                      compare_symbol_pins(place, pin_path, pin_ambiguous, old_pin, new_pin);
                  });
}

}  // namespace

void compare_heads(const DocumentHead& old_head, const DocumentHead& new_head, ChangeSink& sink) {
    const Place place{sink, std::nullopt, 1};
    ElementDiff diff(place, "", false);
    diff.member("base_unit_code", result_value(old_head.base_unit_code, old_head.base_unit_hr),
                result_value(new_head.base_unit_code, new_head.base_unit_hr), Class::not_breaking);
    diff.finish();
}

void compare_cells(const Cell& old_cell, const Cell& new_cell, std::uint32_t occurrence, ChangeSink& sink) {
    const Place place{sink, new_cell.name, occurrence};
    ElementDiff diff(place, "", false);
    diff.id("id", old_cell.id, new_cell.id);
    diff.member("description", getter_value(old_cell.description), getter_value(new_cell.description),
                Class::not_breaking);
    diff.finish();
    compare_lists(place, "", false, "pin", old_cell.pins, new_cell.pins, Class::breaking,
                  [&](const std::string& path, bool ambiguous, const CellPin& old_pin, const CellPin& new_pin) {
                      compare_cell_pins(place, path, ambiguous, old_pin, new_pin);
                  });
}

void compare_parts(const Part& old_part, const Part& new_part, std::uint32_t occurrence, ChangeSink& sink) {
    const Place place{sink, new_part.name, occurrence};
    ElementDiff diff(place, "", false);
    diff.id("id", old_part.id, new_part.id);
    diff.member("part_name", getter_value(old_part.part_name), getter_value(new_part.part_name),
                Class::not_breaking);
    diff.member("part_label", getter_value(old_part.part_label), getter_value(new_part.part_label),
                Class::not_breaking);
    diff.member("top_cell_name", getter_value(old_part.top_cell_name), getter_value(new_part.top_cell_name),
                Class::breaking);
    diff.member("bottom_cell_name", getter_value(old_part.bottom_cell_name),
                getter_value(new_part.bottom_cell_name), Class::breaking);
    diff.finish();
    compare_lists(place, "", false, "property", old_part.properties, new_part.properties, Class::not_breaking,
                  [&](const std::string& path, bool ambiguous, const Property& old_property,
                      const Property& new_property) {
                      compare_properties(place, path, ambiguous, old_property, new_property);
                  });
    compare_lists(place, "", false, "symbol", old_part.symbols, new_part.symbols, Class::breaking,
                  [&](const std::string& path, bool ambiguous, const Symbol& old_symbol, const Symbol& new_symbol) {
                      compare_symbols(place, path, ambiguous, old_symbol, new_symbol);
                  });
}

namespace {

Change record_change(ChangeKind kind, const std::string& name, std::uint32_t occurrence, std::int32_t id) {
    Change change;
    change.kind = kind;
    change.breaking = kind == ChangeKind::removed;
    change.record = name;
    change.record_occurrence = occurrence;
    (kind == ChangeKind::added ? change.new_value : change.old_value) = integer_value(id);
    return change;
}

}  // namespace

Change record_added(const std::string& name, std::uint32_t occurrence, std::int32_t id) {
    return record_change(ChangeKind::added, name, occurrence, id);
}

Change record_removed(const std::string& name, std::uint32_t occurrence, std::int32_t id) {
    return record_change(ChangeKind::removed, name, occurrence, id);
}
