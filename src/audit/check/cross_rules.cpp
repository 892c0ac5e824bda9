/*
 * Holds parts against the cells of a library. Each part marks the cells it names as placed in the
 * shared index, and check_unused_cells later reports the cells left unmarked, so it has to run
 * after the last part. For a part whose top cell is found, the ordinals of its symbol pins are
 * entered as bits, one for each pin of that cell. From these sets come the findings for pins
 * mapped by more than one symbol and for pins mapped by none; ordinals outside the cell are
 * reported during the walk itself.
 */
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "audit/check/cross_rules.h"
#include "audit/check/labels.h"
#include "member_keys/member_keys.h"
#include "document/json_string.h"

namespace {

// The pins of a top cell that a symbol pin maps, a bit a pin: up to 256
// pins held in the object, so that a part is held against its cell without
// a call to the heap.
class MappedPins {
public:
    explicit MappedPins(std::uint32_t count) {
        // Up to 8 * 32 = 256 pins many_ stays empty, and that is how words() picks the storage.
        // For 300 pins it gets (300 + 31) / 32 = 10 words.
        if (count > bits * few_.size()) {
            many_.assign((count + bits - 1) / bits, 0);
        }
    }
    // `at` counts from 0 and is not checked here, so callers hold it against the pin count first.
    // Pin 33 has `at` 32, which is bit 0 of word 1.
    void mark(std::uint32_t at) { words()[at / bits] |= std::uint32_t{1} << (at % bits); }
    bool marked(std::uint32_t at) const { return (words()[at / bits] >> (at % bits)) & 1; }
    // Marks the pins `other` marks, and unmarks them there.
    void take(MappedPins& other, std::uint32_t count) {
        // Both sets must have been made for `count` pins, or one of them would be read past its
        // words.
        for (std::uint32_t word = 0; word < (count + bits - 1) / bits; ++word) {
            words()[word] |= other.words()[word];
            other.words()[word] = 0;
        }
    }

private:
    static constexpr std::uint32_t bits = 32;
    std::uint32_t* words() { return many_.empty() ? few_.data() : many_.data(); }
    const std::uint32_t* words() const { return many_.empty() ? few_.data() : many_.data(); }

    std::array<std::uint32_t, 8> few_{};
    std::vector<std::uint32_t> many_;
};

// The part's top cell's entry, or none when the part names no cell of the library.
IndexedRecord* place_top_cell(const Part& part, RecordIndex& cells, Findings& found) {
    if (!part.top_cell_name.value) {
        return nullptr;
    }
    IndexedRecord* cell = cells.find(*part.top_cell_name.value);
    if (!cell) {
        found.push_back({Rule::unknown_top_cell, Source::parts, part.name, member_key::top_cell_name,
                         "the top cell " + json_string(*part.top_cell_name.value) + " of part " + json_string(part.name) +
                             " is not a cell of the cell library"});
        return nullptr;
    }
    // The mark is set as soon as the part names the cell, so a cell counts as used even if the
    // part's ordinals do not fit it.
    cell->placed = true;
    return cell;
}

void place_bottom_cell(const Part& part, RecordIndex& cells, Findings& found) {
    const auto& name = part.bottom_cell_name.value;
    // An empty bottom name passes without a finding, unlike an empty top name, which
    // place_top_cell looks up like any other.
    if (!name || name->empty()) {
        return;
    }
    if (IndexedRecord* cell = cells.find(*name)) {
        cell->placed = true;
        return;
    }
    found.push_back({Rule::unknown_bottom_cell, Source::parts, part.name, member_key::bottom_cell_name,
                     "the bottom cell " + json_string(*name) + " of part " + json_string(part.name) +
                         " is not a cell of the cell library"});
}

// The top cell's pins that pins of two symbols map, each with the first few
// symbol pins that map it, in the part's order.
template <typename TopText>
void report_shared_pins(const Part& part, const MappedPins& shared, std::uint32_t pin_count, const TopText& top_text,
                        Findings& found) {
    // `pin` is an ordinal and counts from 1, while `symbol` and `symbol_pin` are indexes from 0;
    // hence the + 1 where labels are made of them.
    struct Mapping {
        std::uint32_t pin;
        std::size_t symbol;
        std::size_t symbol_pin;
    };
    using PinLabels = ElementLabels<std::vector<SymbolPin>>;
    std::vector<Mapping> mappings;
    for (std::size_t s = 0; s < part.symbols.size(); ++s) {
        const std::vector<SymbolPin>& pins = part.symbols[s].pins;
        for (std::size_t p = 0; p < pins.size(); ++p) {
            const auto ordinal = static_cast<std::uint32_t>(pins[p].ordinal);
            // The signed test on the ordinal stands before the uses of its unsigned copy: 0 would
            // make ordinal - 1 wrap, and a negative value would turn into a large one.
            if (pins[p].ordinal_hr >= 0 && pins[p].ordinal >= 1 && ordinal <= pin_count && shared.marked(ordinal - 1)) {
                mappings.push_back({ordinal, s, p});
            }
        }
    }
    // Brings the mappings of one cell pin together. The sort must be stable: within a pin the
    // symbols stay in the part's order, so those of one symbol are adjacent, and the count of
    // symbols below relies on that.
    std::stable_sort(mappings.begin(), mappings.end(),
                     [](const Mapping& a, const Mapping& b) { return a.pin < b.pin; });
    ElementLabels symbol_labels("symbol", part.symbols);
    std::vector<PinLabels> pin_labels;
    if (!mappings.empty()) {
        pin_labels.reserve(part.symbols.size());
        for (const Symbol& symbol : part.symbols) {
            pin_labels.emplace_back("pin", symbol.pins);
        }
    }
    for (std::size_t first = 0; first < mappings.size();) {
        std::size_t end = first;
        std::size_t symbols = 0;
        std::vector<std::string> labels;
        for (; end < mappings.size() && mappings[end].pin == mappings[first].pin; ++end) {
            const Mapping& mapping = mappings[end];
            // Counts a symbol where its run begins: mappings from symbols 0, 0 and 2 give 2
            // symbols, while end - first gives 3 pins.
            symbols += end == first || mapping.symbol != mappings[end - 1].symbol ? 1 : 0;
            if (labels.size() < few) {
                labels.push_back(symbol_labels(mapping.symbol + 1) + " / " +
                                 pin_labels[mapping.symbol](mapping.symbol_pin + 1));
            }
        }
        const std::string position = std::to_string(mappings[first].pin);
        found.push_back({Rule::shared_cell_pin, Source::parts, part.name, "top cell pin #" + position,
                         "pins of " + std::to_string(symbols) + " symbols of part " + json_string(part.name) +
                             " have ordinal " + position + ", pin " + position + " of " + top_text() + ": " +
                             first_few(labels, end - first)});
        first = end;
    }
}

void check_ordinals(const Part& part, const IndexedRecord& top, Findings& found) {
    const auto top_text = [&] { return "its top cell " + json_string(*part.top_cell_name.value); };
    MappedPins mapped(top.pin_count);      // by the symbols before this one
    MappedPins in_symbol(top.pin_count);   // by this one
    MappedPins shared(top.pin_count);      // by pins of two symbols
    bool every_ordinal_known = true;
    ElementLabels symbol_labels("symbol", part.symbols);
    for (std::size_t s = 0; s < part.symbols.size(); ++s) {
        const Symbol& symbol = part.symbols[s];
        ElementLabels pin_labels("pin", symbol.pins);
        // The pins of the symbol before join `mapped` only now, so `mapped` never holds the
        // current symbol's own. If symbol 1 has ordinal 3 twice and symbol 2 has it once, only
        // symbol 2's pin marks it as shared.
        mapped.take(in_symbol, top.pin_count);
        for (std::size_t p = 0; p < symbol.pins.size(); ++p) {
            const SymbolPin& pin = symbol.pins[p];
            if (pin.ordinal_hr < 0) {
                // The unknown ordinal might be the very one that maps a pin which looks unmapped,
                // so a single one is enough to drop that check for the whole part. The other
                // findings still stand.
                every_ordinal_known = false;
                continue;
            }
            // The test for at least 1 comes first, so that a negative ordinal does not pass as a
            // large unsigned number. Ordinal 5 is bit 4.
            if (pin.ordinal >= 1 && static_cast<std::uint32_t>(pin.ordinal) <= top.pin_count) {
                const auto at = static_cast<std::uint32_t>(pin.ordinal) - 1;
                if (mapped.marked(at)) {
                    shared.mark(at);
                }
                in_symbol.mark(at);
                continue;
            }
            const std::string symbol_label = symbol_labels(s + 1);
            const std::string pin_label = pin_labels(p + 1);
            found.push_back({Rule::ordinal_out_of_range, Source::parts, part.name, symbol_label + " / " + pin_label,
                             pin_label + " of " + symbol_label + " of part " + json_string(part.name) +
                                 " has ordinal " + std::to_string(pin.ordinal) + ", outside the " +
                                 std::to_string(top.pin_count) + " pins of " + top_text()});
        }
    }
    // The last symbol's pins are still in in_symbol; without this step they would be reported as
    // unmapped.
    mapped.take(in_symbol, top.pin_count);
    report_shared_pins(part, shared, top.pin_count, top_text, found);
    if (!every_ordinal_known) {
        return;
    }
    std::string part_text;  // and top_text(), once a pin is unmapped
    std::string cell_text;
    for (std::uint32_t at = 0; at < top.pin_count; ++at) {
        if (!mapped.marked(at)) {
            // A JSON string has at least its quotes, so part_text is empty only before the first
            // unmapped pin. Later ones reuse both texts.
            if (part_text.empty()) {
                part_text = json_string(part.name);
                cell_text = top_text();
            }
            const std::string position = std::to_string(at + 1);
            found.push_back({Rule::unmapped_cell_pin, Source::parts, part.name, joined({"top cell pin #", position}),
                             joined({"no symbol pin of part ", part_text, " has ordinal ", position, ", pin ",
                                     position, " of ", cell_text})});
        }
    }
}

}  // namespace

// The bottom cell is looked up even when the top cell is missing, so one part can give both
// findings. Ordinals are held against the top cell alone.
void check_part_against_cells(const Part& part, RecordIndex& cells, Findings& found) {
    const IndexedRecord* top = place_top_cell(part, cells, found);
    place_bottom_cell(part, cells, found);
    if (top) {
        check_ordinals(part, *top, found);
    }
}

// Reports in the order of the index. If no part has been held against the index before, every cell
// in it counts as unused.
void check_unused_cells(const RecordIndex& cells, Findings& found) {
    for (std::uint32_t number = 0; number < cells.size(); ++number) {
        if (!cells.record(number).placed) {
            const std::string name(cells.name(number));
            found.push_back({Rule::unused_cell, Source::cells, name, "",
                             "no part places cell " + json_string(name) + ", top or bottom"});
        }
    }
}
