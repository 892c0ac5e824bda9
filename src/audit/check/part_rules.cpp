/*
 * Finds what repeats within one part: its property names, then the pin names and pin ordinals of
 * each symbol. Elements are added to a Grouping with their positions from 1, and each key that
 * repeated() returns becomes one finding, however many elements share it. The symbols' labels are
 * shared across the calls for a part, so their names are counted at most once.
 */
#include <cstdint>
#include <string>
#include <string_view>

#include "audit/check/grouping.h"
#include "audit/check/labels.h"
#include "audit/check/part_rules.h"
#include "document/json_string.h"

namespace {

using SymbolLabels = ElementLabels<std::vector<Symbol>>;

void check_symbol(const Part& part, SymbolLabels& symbols, std::size_t position, Findings& found) {
    const Symbol& symbol = part.symbols[position - 1];
    Grouping<std::string_view> names(symbol.pins.size());
    Grouping<std::int32_t> ordinals(symbol.pins.size());
    for (std::size_t at = 0; at < symbol.pins.size(); ++at) {
        const SymbolPin& pin = symbol.pins[at];
        // Pins without a name are left out, so that two of them do not pass for duplicates.
        if (pin.name.value) {
            names.add(*pin.name.value, at + 1);
        }
        // A negative result means that the getter failed, so there is no ordinal to compare.
        if (pin.ordinal_hr >= 0) {
            ordinals.add(pin.ordinal, at + 1);
        }
    }
    // Labels are made only inside the loops below, so a symbol with no repeats never has them
    // counted.
    const auto label = [&] { return symbols(position); };
    const auto symbol_text = [&] { return label() + " of part " + json_string(part.name); };
    ElementLabels pin_labels("pin", symbol.pins);
    for (const auto& repeated : names.repeated()) {
        const std::string name(repeated.key);
        found.push_back({Rule::duplicate_symbol_pin, Source::parts, part.name, label() + " / " + elements_named("pin", name),
                         symbol_text() + " has " + std::to_string(repeated.positions.size()) + " pins named " +
                             json_string(name)});
    }
    for (const auto& ordinal : ordinals.repeated()) {
        const std::string number = std::to_string(ordinal.key);
        // If the second and fifth pins both have ordinal 3, this makes one finding, whose path
        // ends in "ordinal 3" and whose message labels both pins.
        found.push_back({Rule::duplicate_ordinal, Source::parts, part.name, label() + " / ordinal " + number,
                         symbol_text() + " has " + std::to_string(ordinal.positions.size()) +
                             " pins with ordinal " + number + ": " + pin_labels.first_few_of(ordinal.positions)});
    }
}

}  // namespace

void check_part(const Part& part, Findings& found) {
    Grouping<std::string_view> property_names(part.properties.size());
    for (std::size_t at = 0; at < part.properties.size(); ++at) {
        if (part.properties[at].name.value) {
            property_names.add(*part.properties[at].name.value, at + 1);
        }
    }
    for (const auto& repeated : property_names.repeated()) {
        const std::string name(repeated.key);
        found.push_back({Rule::duplicate_property, Source::parts, part.name, elements_named("property", name),
                         "part " + json_string(part.name) + " has " + std::to_string(repeated.positions.size()) +
                             " properties named " + json_string(name)});
    }
    SymbolLabels symbols("symbol", part.symbols);
    for (std::size_t at = 0; at < part.symbols.size(); ++at) {
        check_symbol(part, symbols, at + 1, found);
    }
}
