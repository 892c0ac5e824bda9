/*
 * Holds the table of rules as compile-time data and looks rows up by enum value or by id. The enum
 * value doubles as the row's index, and the report uses the same value to index its outcomes, so
 * enum, `rule_count` and table must change together. The report takes a rule's scope from here to
 * decide whether it runs, and its severity to count a new finding as an error or a warning. The id
 * goes into the key each fingerprint is hashed from, so changing an id changes the fingerprints of
 * that rule's findings and baselined ones no longer match.
 */
#include "audit/check/rules.h"

namespace {

// The finding and the remedy are the audit manual's table of rules, word for word
// but for its code marks.
constexpr std::array<RuleInfo, rule_count> rules{{
    {Rule::duplicate_record_name, "duplicate-record-name", Severity::error, RuleScope::any_document,
     "Two records of one document share a name.",
     "two cells, or two parts, with the same name; reported on each record after the first",
     "rename the record in the library"},
    {Rule::duplicate_pin_name, "duplicate-pin-name", Severity::error, RuleScope::cell_document,
     "Two pins of one cell share a name.", "two pins of one cell with the same name (not empty)", "rename a pin"},
    {Rule::empty_pin_name, "empty-pin-name", Severity::error, RuleScope::cell_document,
     "A cell pin has an empty name.", "a cell pin whose name is empty", "name the pin"},
    {Rule::overlapping_pins, "overlapping-pins", Severity::error, RuleScope::cell_document,
     "Two pins of one cell lie at one spot.", "two pins of one cell at the same xy_raw", "move a pin"},
    {Rule::cell_without_pins, "cell-without-pins", Severity::warning, RuleScope::cell_document,
     "A cell has no pins.", "a cell with no pins",
     "add its pins, or --ignore cell-without-pins for a library of mechanical cells"},
    {Rule::getter_failed, "getter-failed", Severity::warning, RuleScope::any_document,
     "A getter of the library failed.",
     "a getter member with a negative hr: one finding per member (every cell's description, every pin's "
     "padstack, ...) and result, with the number of times, of records and the first 5 record names",
     "repair the library or the installation; a baseline keeps a known one quiet"},
    {Rule::duplicate_property, "duplicate-property", Severity::warning, RuleScope::parts_document,
     "A part has a property name twice.", "the same property name twice in one part", "remove one property"},
    {Rule::duplicate_symbol_pin, "duplicate-symbol-pin", Severity::error, RuleScope::parts_document,
     "Two pins of one symbol share a name.", "two pins of one symbol with the same name", "rename a symbol pin"},
    {Rule::duplicate_ordinal, "duplicate-ordinal", Severity::error, RuleScope::parts_document,
     "Two pins of one symbol share an ordinal.", "two pins of one symbol with the same ordinal",
     "renumber a symbol pin"},
    {Rule::unknown_top_cell, "unknown-top-cell", Severity::error, RuleScope::both_documents,
     "A part's top cell is not in the cell library.",
     "a part's top cell is not a cell of the cell library (needs both documents)",
     "add the cell, or correct the part"},
    {Rule::unknown_bottom_cell, "unknown-bottom-cell", Severity::error, RuleScope::both_documents,
     "A part's bottom cell is not in the cell library.",
     "a part's bottom cell is neither empty nor a cell of the cell library (needs both)",
     "add the cell, or correct the part"},
    {Rule::ordinal_out_of_range, "ordinal-out-of-range", Severity::error, RuleScope::both_documents,
     "A symbol pin's ordinal names no pin of the top cell.",
     "a symbol pin's ordinal is below 1 or above the pin count of the part's top cell (needs both)",
     "renumber the symbol pin"},
    {Rule::unmapped_cell_pin, "unmapped-cell-pin", Severity::warning, RuleScope::both_documents,
     "A pin of a part's top cell has no symbol pin.",
     "a pin of a part's top cell that no symbol pin's ordinal names (needs both)",
     "map the pin, or --ignore unmapped-cell-pin where unconnected pins are normal"},
    {Rule::unused_cell, "unused-cell", Severity::warning, RuleScope::both_documents,
     "No part places a cell.", "a cell that no part places, top or bottom (needs both)",
     "--ignore unused-cell for a cell library shared by several part libraries"},
    {Rule::shared_cell_pin, "shared-cell-pin", Severity::warning, RuleScope::both_documents,
     "Pins of two symbols of one part map one pin of its top cell.",
     "pins of two or more symbols of one part whose ordinals name the same pin of its top cell: two gates on one "
     "pad (needs both); one finding per such pin, listing the first 5 symbol pins",
     "map each gate to its own pins; approve it for a part that repeats its power pins in every gate (see "
     "\"Approvals\")"},
}};

// Compares each row's enum value with its place. If the rows of duplicate_pin_name (1) and
// empty_pin_name (2) were swapped, place 1 would hold value 2 and the result would be false. A row
// left out at the end is caught too: it is filled with zeros, so its rule reads as value 0 at a
// place above 0.
constexpr bool listed_in_enum_order() {
    for (std::size_t at = 0; at < rules.size(); ++at) {
        if (static_cast<std::size_t>(rules[at].rule) != at) {
            return false;
        }
    }
    return true;
}
// Evaluated by the compiler, so a misplaced row stops the build instead of giving findings another
// rule's id and severity.
static_assert(listed_in_enum_order(), "rule_info() indexes the table by the enum");

}  // namespace

// The table has static storage, so references to its rows and the views in them stay valid for the
// whole run.
const std::array<RuleInfo, rule_count>& all_rules() {
    return rules;
}

// A plain index without a range check: `rule` must be one of the enumerators. Rule::getter_failed
// has value 5 and gets the sixth row.
const RuleInfo& rule_info(Rule rule) {
    return rules[static_cast<std::size_t>(rule)];
}

// Compares whole ids, case included, row by row; an unknown or empty id gives nullopt, which the
// caller has to handle.
std::optional<Rule> rule_by_id(std::string_view id) {
    for (const RuleInfo& info : rules) {
        if (info.id == id) {
            return info.rule;
        }
    }
    return std::nullopt;
}

// Whatever is not an error is named a warning, so a further severity would need its own branch
// here.
std::string_view severity_name(Severity severity) {
    return severity == Severity::error ? "error" : "warning";
}
