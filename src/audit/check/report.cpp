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

void append_number(std::string& key, std::uint64_t number) {
    char digits[24];
    key.append(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
}

// The key of a finding without its occurrence,
// "<size>:<id><size>:<mode><size>:<record><size>:<path>", the sizes in
// decimal, built in `key`.
void build_key(std::string& key, const Finding& finding) {
    key.clear();
    const std::string_view mode = finding.source == Source::cells ? "cell" : "parts";
    for (const std::string_view field : {rule_info(finding.rule).id, mode, std::string_view(finding.record),
                                         std::string_view(finding.path)}) {
        append_number(key, field.size());
        key += ':';
        key += field;
    }
}

// The fingerprint of the finding whose key `key` holds: the hash of the key
// and the occurrence in decimal.
Fingerprint fingerprint_of_key(std::string& key, std::uint32_t occurrence) {
    append_number(key, occurrence);
    return XXH3_64bits(key.data(), key.size());
}

// Up to this many findings or keys are counted by a look at each.
constexpr std::size_t few = 16;

}  // namespace

Fingerprint fingerprint(const Finding& finding, std::uint32_t occurrence) {
    std::string key;
    build_key(key, finding);
    return fingerprint_of_key(key, occurrence);
}

std::array<char, fingerprint_digits> fingerprint_text(Fingerprint fingerprint) {
    static const char hex[] = "0123456789abcdef";
    std::array<char, fingerprint_digits> text;
    for (std::size_t at = fingerprint_digits; at-- > 0; fingerprint >>= 4) {
        text[at] = hex[fingerprint & 0xf];
    }
    return text;
}

bool fails_run(Severity severity, FailOn fail_on) {
    return fail_on == FailOn::warning || (fail_on == FailOn::error && severity == Severity::error);
}

std::string_view state_name(FindingState state) {
    switch (state) {
    case FindingState::baselined:
        return "baselined";
    case FindingState::approved:
        return "approved";
    case FindingState::fresh:
        break;
    }
    return "new";
}

Report::Report(ReportFormat& format, const Fingerprints& baseline, const ReportSetting& setting)
    : format_(format), baseline_(baseline), setting_(setting), baseline_matched_(baseline.size(), false) {
    for (const RuleInfo& rule : all_rules()) {
        summary_.rules[static_cast<std::size_t>(rule.rule)].not_run = why_rule_does_not_run(rule, setting_);
    }
    if (setting_.approvals) {
        approvals_.emplace(*setting_.approvals, setting_.today, setting_.key_seed);
        summary_.approvals = setting_.approvals;
    }
}

// An approval comes before the baseline: an intended exception stays one
// when the baseline is made again. Both count as matched.
FindingState Report::state_of(const Finding& finding, Fingerprint print, const Approval*& approval) {
    const std::size_t in_baseline = baseline_.find(print);
    const bool baselined = in_baseline < baseline_.size();
    if (baselined) {
        baseline_matched_[in_baseline] = true;
    }
    approval = approvals_ ? approvals_->match(finding) : nullptr;
    return approval ? FindingState::approved : baselined ? FindingState::baselined : FindingState::fresh;
}

void Report::add(Findings& found, NameFindings& name, bool first) {
    add(found, &name, first);
}

void Report::add(Findings& found) {
    add(found, nullptr, true);
}

std::uint32_t Report::count_in_first(NameFindings& name, Fingerprint key) {
    const auto begin = keys_.begin() + name.first;
    const auto end = keys_.begin() + name.end;
    if (name.end - name.first <= few) {
        return static_cast<std::uint32_t>(std::count(begin, end, key));
    }
    if (!name.sorted) {
        std::sort(begin, end);
        name.sorted = true;
    }
    const auto range = std::equal_range(begin, end, key);
    return static_cast<std::uint32_t>(range.second - range.first);
}

void Report::add(Findings& found, NameFindings* name, bool first) {
    // A record's findings are few but for a rare record: an earlier one
    // with the same key is found by a look at each, of many by a map.
    const bool many = found.size() > few;
    const std::size_t begin = keys_.size();
    if (many) {
        local_.clear();
    }
    bool opens_record = name != nullptr;
    for (const Finding& finding : found) {
        RuleOutcome& outcome = summary_.rules[static_cast<std::size_t>(finding.rule)];
        if (!outcome.not_run.empty()) {
            continue;
        }
        build_key(key_, finding);
        // Seeded, as the name table is: no document can make its findings' keys
        // collide, in the counts or in a bucket, on purpose.
        const Fingerprint key = XXH3_64bits_withSeed(key_.data(), key_.size(), setting_.key_seed);
        std::uint32_t occurrence = 0;
        if (!first) {
            occurrence = count_in_first(*name, key) + later_[key]++;
        } else {
            occurrence = many ? local_[key]++
                              : static_cast<std::uint32_t>(std::count(keys_.begin() + begin, keys_.end(), key));
            keys_.push_back(key);
        }
        const Fingerprint print = fingerprint_of_key(key_, occurrence);
        const std::array<char, fingerprint_digits> print_text = fingerprint_text(print);
        const Approval* approval = nullptr;
        const FindingState state = state_of(finding, print, approval);
        const bool cells = finding.source == Source::cells;
        const ReportedFinding reported{finding, cells ? setting_.cells_file : setting_.parts_file,
                                       cells ? setting_.cells_artifact : setting_.parts_artifact,
                                       std::string_view(print_text.data(), print_text.size()), state, approval,
                                       opens_record};
        opens_record = false;
        if (state == FindingState::approved) {
            ++outcome.approved;
            ++summary_.approved;
        } else if (state == FindingState::baselined) {
            ++outcome.suppressed;
            ++summary_.suppressed;
        } else {
            const Severity severity = rule_info(finding.rule).severity;
            ++outcome.reported;
            ++(severity == Severity::error ? summary_.errors : summary_.warnings);
            outcome.fails = outcome.fails || fails_run(severity, setting_.fail_on);
            summary_.failed = summary_.failed || outcome.fails;
        }
        format_.add(reported);
    }
    if (name && first) {
        name->first = static_cast<std::uint32_t>(begin);
        name->end = static_cast<std::uint32_t>(keys_.size());
    } else {
        keys_.resize(begin);
    }
    found.clear();
}

const Summary& Report::finish() {
    for (std::size_t at = 0; at < baseline_matched_.size(); ++at) {
        if (!baseline_matched_[at]) {
            summary_.stale_baseline.push_back(baseline_[at]);
        }
    }
    if (approvals_) {
        // Of a rule that did not run, no one can tell.
        for (const Approval* approval : approvals_->stale()) {
            if (summary_.rules[static_cast<std::size_t>(approval->rule)].not_run.empty()) {
                summary_.stale_approvals.push_back(approval);
            }
        }
        summary_.expired_approvals = approvals_->expired();
    }
    format_.finish(summary_);
    return summary_;
}
