#include "audit/check/report.h"

#include <charconv>

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace {

// Why a rule does not run with these documents and ignored rules; empty when it runs.
std::string_view why_rule_does_not_run(const RuleInfo& rule, const ReportSetting& setting) {
    if (setting.ignored[static_cast<std::size_t>(rule.rule)]) {
        return "ignored";
    }
    const bool cells = !setting.cells_file.empty();
    const bool parts = !setting.parts_file.empty();
    switch (rule.scope) {
    case RuleScope::any_document:
        return "";
    case RuleScope::cell_document:
        return cells ? "" : "needs the cell document";
    case RuleScope::parts_document:
        return parts ? "" : "needs the parts document";
    case RuleScope::both_documents:
        return cells && parts ? "" : "needs both documents";
    }
    return "";
}

// The hash of "<size>:<id><size>:<record><size>:<path><seen>:<occurrence>",
// the numbers in decimal, the key built in `key`.
Fingerprint fingerprint_in(std::string& key, const Finding& finding, std::uint32_t name_seen_before,
                           std::uint32_t occurrence) {
    key.clear();
    const auto add_number = [&](std::uint64_t number) {
        char digits[24];
        key.append(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
    };
    for (const std::string_view field : {rule_info(finding.rule).id, std::string_view(finding.record),
                                         std::string_view(finding.path)}) {
        add_number(field.size());
        key += ':';
        key += field;
    }
    add_number(name_seen_before);
    key += ':';
    add_number(occurrence);
    return XXH3_64bits(key.data(), key.size());
}

}  // namespace

Fingerprint fingerprint(const Finding& finding, std::uint32_t name_seen_before, std::uint32_t occurrence) {
    std::string key;
    return fingerprint_in(key, finding, name_seen_before, occurrence);
}

std::array<char, fingerprint_digits> fingerprint_text(Fingerprint fingerprint) {
    static const char hex[] = "0123456789abcdef";
    std::array<char, fingerprint_digits> text;
    for (std::size_t at = fingerprint_digits; at-- > 0; fingerprint >>= 4) {
        text[at] = hex[fingerprint & 0xf];
    }
    return text;
}

Report::Report(ReportFormat& format, const Fingerprints& baseline, const ReportSetting& setting)
    : format_(format), baseline_(baseline), setting_(setting) {
    for (const RuleInfo& rule : all_rules()) {
        summary_.rules[static_cast<std::size_t>(rule.rule)].not_run = why_rule_does_not_run(rule, setting_);
    }
}

void Report::add(Findings& found, std::uint32_t name_seen_before) {
    // The findings of one record are few but for a rare record: an earlier
    // finding of a few with the same rule and path is found by a look at
    // each, of many by the map.
    const bool few = found.size() <= 16;
    occurrences_.clear();
    for (std::size_t at = 0; at < found.size(); ++at) {
        const Finding& finding = found[at];
        RuleOutcome& outcome = summary_.rules[static_cast<std::size_t>(finding.rule)];
        if (!outcome.not_run.empty()) {
            continue;
        }
        std::uint32_t occurrence = 0;
        if (few) {
            for (std::size_t before = 0; before < at; ++before) {
                occurrence += found[before].rule == finding.rule && found[before].path == finding.path;
            }
        } else {
            occurrence = occurrences_[{finding.rule, finding.path}]++;
        }
        const Fingerprint print = fingerprint_in(key_, finding, name_seen_before, occurrence);
        const std::array<char, fingerprint_digits> print_text = fingerprint_text(print);
        const ReportedFinding reported{finding,
                                       finding.source == Source::cells ? setting_.cells_file : setting_.parts_file,
                                       std::string_view(print_text.data(), print_text.size()),
                                       baseline_.count(print) > 0};
        if (reported.suppressed) {
            ++outcome.suppressed;
            ++summary_.suppressed;
        } else {
            ++outcome.reported;
            ++(rule_info(finding.rule).severity == Severity::error ? summary_.errors : summary_.warnings);
        }
        format_.add(reported);
    }
    found.clear();
}

const Summary& Report::finish() {
    format_.finish(summary_);
    return summary_;
}
