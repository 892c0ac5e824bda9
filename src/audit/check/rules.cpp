#include "audit/check/rules.h"

namespace {

constexpr std::array<RuleInfo, rule_count> rules{{
    {Rule::duplicate_record_name, "duplicate-record-name", Severity::error, RuleScope::any_document,
     "two cells, or two parts, with the same name"},
    {Rule::duplicate_pin_name, "duplicate-pin-name", Severity::error, RuleScope::cell_document,
     "two pins of one cell with the same name"},
    {Rule::empty_pin_name, "empty-pin-name", Severity::error, RuleScope::cell_document,
     "a cell pin whose name is empty"},
    {Rule::overlapping_pins, "overlapping-pins", Severity::error, RuleScope::cell_document,
     "two pins of one cell at the same spot"},
    {Rule::cell_without_pins, "cell-without-pins", Severity::warning, RuleScope::cell_document,
     "a cell with no pins"},
    {Rule::getter_failed, "getter-failed", Severity::warning, RuleScope::any_document,
     "a getter the library could not answer"},
    {Rule::duplicate_property, "duplicate-property", Severity::warning, RuleScope::parts_document,
     "the same property name twice in one part"},
    {Rule::duplicate_symbol_pin, "duplicate-symbol-pin", Severity::error, RuleScope::parts_document,
     "two pins of one symbol with the same name"},
    {Rule::duplicate_ordinal, "duplicate-ordinal", Severity::error, RuleScope::parts_document,
     "two pins of one symbol with the same ordinal"},
    {Rule::unknown_top_cell, "unknown-top-cell", Severity::error, RuleScope::both_documents,
     "a part's top cell is not in the cell library"},
    {Rule::unknown_bottom_cell, "unknown-bottom-cell", Severity::error, RuleScope::both_documents,
     "a part's bottom cell is not in the cell library"},
    {Rule::ordinal_out_of_range, "ordinal-out-of-range", Severity::error, RuleScope::both_documents,
     "a symbol pin's ordinal is outside its top cell's pins"},
    {Rule::unmapped_cell_pin, "unmapped-cell-pin", Severity::warning, RuleScope::both_documents,
     "a pin of a part's top cell that no symbol pin maps"},
    {Rule::unused_cell, "unused-cell", Severity::warning, RuleScope::both_documents,
     "a cell that no part places"},
    {Rule::shared_cell_pin, "shared-cell-pin", Severity::warning, RuleScope::both_documents,
     "pins of two symbols of one part map the same pin of its top cell"},
}};

constexpr bool listed_in_enum_order() {
    for (std::size_t at = 0; at < rules.size(); ++at) {
        if (static_cast<std::size_t>(rules[at].rule) != at) {
            return false;
        }
    }
    return true;
}
static_assert(listed_in_enum_order(), "rule_info() indexes the table by the enum");

}  // namespace

const std::array<RuleInfo, rule_count>& all_rules() {
    return rules;
}

const RuleInfo& rule_info(Rule rule) {
    return rules[static_cast<std::size_t>(rule)];
}

std::optional<Rule> rule_by_id(std::string_view id) {
    for (const RuleInfo& info : rules) {
        if (info.id == id) {
            return info.rule;
        }
    }
    return std::nullopt;
}

std::string_view severity_name(Severity severity) {
    return severity == Severity::error ? "error" : "warning";
}
