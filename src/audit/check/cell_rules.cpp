/*
 * Walks one cell's pins once and appends what it finds to the caller's list. Along the way each
 * name and each raw position goes into a grouping, and after the walk every repeated group becomes
 * a single finding that lists its pins. Empty names are therefore reported first, then repeated
 * names, then shared positions. Pin positions count from 1.
 */
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "audit/check/cell_rules.h"
#include "audit/check/grouping.h"
#include "audit/check/labels.h"
#include "document/json_string.h"

namespace {

using Spot = std::pair<std::int32_t, std::int32_t>;

std::string spot_text(const Spot& spot) {
    return "[" + std::to_string(spot.first) + ", " + std::to_string(spot.second) + "]";
}

// Only the first `few` positions are made into text, but first_few also gets the full count.
std::string positions_text(const std::vector<std::size_t>& positions) {
    std::vector<std::string> shown;
    for (std::size_t at = 0; at < positions.size() && at < few; ++at) {
        shown.push_back(std::to_string(positions[at]));
    }
    return first_few(shown, positions.size());
}

}  // namespace

void check_cell(const Cell& cell, Findings& found) {
    const auto cell_text = [&] { return "cell " + json_string(cell.name); };
    ElementLabels pin_labels("pin", cell.pins);
    if (cell.pins.empty()) {
        found.push_back({Rule::cell_without_pins, Source::cells, cell.name, "", cell_text() + " has no pins"});
        return;
    }
    // The keys are views, not copies, of the pin names; they hold because the cell outlives this
    // grouping.
    Grouping<std::string_view> names(cell.pins.size());
    Grouping<Spot> spots(cell.pins.size());
    for (std::size_t at = 0; at < cell.pins.size(); ++at) {
        const CellPin& pin = cell.pins[at];
        const std::size_t position = at + 1;
        // An empty name is kept out of the grouping: three pins with empty names give three
        // findings here and no duplicate. A pin without a name value gives neither.
        if (pin.name.value && pin.name.value->empty()) {
            found.push_back({Rule::empty_pin_name, Source::cells, cell.name, pin_labels(position),
                             "pin " + std::to_string(position) + " of " + cell_text() + " has an empty name", {position}});
        } else if (pin.name.value) {
            names.add(*pin.name.value, position);
        }
        if (pin.xy_raw) {
            spots.add(*pin.xy_raw, position);
        }
    }
    // A braced list is evaluated in order: the positions are moved after the message is made of them.
    for (auto& repeated : names.repeated()) {
        const std::string name(repeated.key);
        found.push_back({Rule::duplicate_pin_name, Source::cells, cell.name, elements_named("pin", name),
                         cell_text() + " has " + std::to_string(repeated.positions.size()) + " pins named " +
                             json_string(name) + ": pins " + positions_text(repeated.positions),
                         std::move(repeated.positions)});
    }
    for (auto& spot : spots.repeated()) {
        found.push_back({Rule::overlapping_pins, Source::cells, cell.name, "xy_raw " + spot_text(spot.key),
                         cell_text() + " has " + std::to_string(spot.positions.size()) + " pins at " +
                             spot_text(spot.key) + ": " + pin_labels.first_few_of(spot.positions),
                         std::move(spot.positions)});
    }
}
