#include "audit/check/rules.h"

namespace {

constexpr std::array<RuleInfo, rule_count> rules{{
    {Rule::duplicate_record_name, "duplicate-record-name", Severity::error, RuleScope::any_document},
    {Rule::duplicate_pin_name, "duplicate-pin-name", Severity::error, RuleScope::cell_document},
    {Rule::empty_pin_name, "empty-pin-name", Severity::error, RuleScope::cell_document},
    {Rule::overlapping_pins, "overlapping-pins", Severity::error, RuleScope::cell_document},
    {Rule::cell_without_pins, "cell-without-pins", Severity::warning, RuleScope::cell_document},
    {Rule::getter_failed, "getter-failed", Severity::warning, RuleScope::any_document},
    {Rule::duplicate_property, "duplicate-property", Severity::warning, RuleScope::parts_document},
    {Rule::duplicate_symbol_pin, "duplicate-symbol-pin", Severity::error, RuleScope::parts_document},
    {Rule::duplicate_ordinal, "duplicate-ordinal", Severity::error, RuleScope::parts_document},
    {Rule::unknown_top_cell, "unknown-top-cell", Severity::error, RuleScope::both_documents},
    {Rule::unknown_bottom_cell, "unknown-bottom-cell", Severity::error, RuleScope::both_documents},
    {Rule::ordinal_out_of_range, "ordinal-out-of-range", Severity::error, RuleScope::both_documents},
    {Rule::unmapped_cell_pin, "unmapped-cell-pin", Severity::warning, RuleScope::both_documents},
    {Rule::unused_cell, "unused-cell", Severity::warning, RuleScope::both_documents},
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
