// The rules of the check: each rule's id, severity, the documents it needs
// and what the reports tell of it, in one table.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

enum class Rule : unsigned char {
    duplicate_record_name,
    duplicate_pin_name,
    empty_pin_name,
    overlapping_pins,
    cell_without_pins,
    getter_failed,
    duplicate_property,
    duplicate_symbol_pin,
    duplicate_ordinal,
    unknown_top_cell,
    unknown_bottom_cell,
    ordinal_out_of_range,
    unmapped_cell_pin,
    unused_cell,
    shared_cell_pin,
};
inline constexpr std::size_t rule_count = 15;

enum class Severity : unsigned char { error, warning };

// Which documents a rule reads.
enum class RuleScope : unsigned char { any_document, cell_document, parts_document, both_documents };

struct RuleInfo {
    Rule rule;
    std::string_view id;
    Severity severity;
    RuleScope scope;
    std::string_view summary;  // one sentence
    std::string_view finding;  // what it finds, in full
    std::string_view remedy;   // how to mend or silence it
};

const std::array<RuleInfo, rule_count>& all_rules();
const RuleInfo& rule_info(Rule rule);
std::optional<Rule> rule_by_id(std::string_view id);
std::string_view severity_name(Severity severity);
