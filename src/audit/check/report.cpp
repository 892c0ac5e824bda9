#include "audit/check/report.h"

#include <cstdio>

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

}  // namespace

Fingerprint fingerprint(const Finding& finding, std::uint32_t name_seen_before, std::uint32_t occurrence) {
    std::string key;
    for (const std::string_view field : {rule_info(finding.rule).id, std::string_view(finding.record),
                                         std::string_view(finding.path)}) {
        key += std::to_string(field.size()) + ':';
        key += field;
    }
    key += std::to_string(name_seen_before) + ':' + std::to_string(occurrence);
    return XXH3_64bits(key.data(), key.size());
}

std::string fingerprint_text(Fingerprint fingerprint) {
    char hex[fingerprint_digits + 1];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(fingerprint));
    return hex;
}

Report::Report(ReportFormat& format, const Fingerprints& baseline, const ReportSetting& setting)
    : format_(format), baseline_(baseline), setting_(setting) {
    for (const RuleInfo& rule : all_rules()) {
        summary_.rules[static_cast<std::size_t>(rule.rule)].not_run = why_rule_does_not_run(rule, setting_);
    }
}

void Report::add(Findings& found, std::uint32_t name_seen_before) {
    occurrences_.clear();
    for (const Finding& finding : found) {
        RuleOutcome& outcome = summary_.rules[static_cast<std::size_t>(finding.rule)];
        if (!outcome.not_run.empty()) {
            continue;
        }
        const std::uint32_t occurrence = occurrences_[{finding.rule, finding.path}]++;
        const Fingerprint print = fingerprint(finding, name_seen_before, occurrence);
        const ReportedFinding reported{finding,
                                       finding.source == Source::cells ? setting_.cells_file : setting_.parts_file,
                                       fingerprint_text(print), baseline_.count(print) > 0};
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
