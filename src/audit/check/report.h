// Numbers, fingerprints and tallies the findings, holds them against the
// baseline, and hands them to the report's format.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <tuple>

#include "audit/check/finding.h"

struct RuleOutcome {
    std::string_view not_run;  // why the rule did not run; empty when it ran
    std::uint64_t reported = 0;
    std::uint64_t suppressed = 0;
};

struct Summary {
    std::uint64_t errors = 0;
    std::uint64_t warnings = 0;
    std::uint64_t suppressed = 0;
    std::array<RuleOutcome, rule_count> rules;
};

struct ReportedFinding {
    const Finding& finding;
    const std::string& file;
    std::string_view fingerprint;  // as fingerprint_text() writes it
    bool suppressed;
};

// Where a format writes its text, piece by piece.
class ReportSink {
public:
    virtual ~ReportSink() = default;
    virtual void write(std::string_view text) = 0;
};

class ReportFormat {
public:
    virtual ~ReportFormat() = default;
    virtual void add(const ReportedFinding& finding) = 0;
    virtual void finish(const Summary& summary) = 0;
};

using Fingerprint = std::uint64_t;
// Ordered, not hashed: a baseline holds whatever numbers its file says, and
// a million that share their low 32 bits (all std::hash keeps of them here)
// would fill one bucket of a hash table.
using Fingerprints = std::set<Fingerprint>;

struct ReportSetting {
    std::array<bool, rule_count> ignored{};
    std::string cells_file;  // empty without a cell document
    std::string parts_file;  // empty without a parts document
};

// The fingerprint of a finding: independent of ids and of the order of
// records, it tells apart findings of one rule, record and path by their
// occurrence in records of the same name (`name_seen_before`) and in the record.
Fingerprint fingerprint(const Finding& finding, std::uint32_t name_seen_before, std::uint32_t occurrence);

// A fingerprint as reports write it: 16 lowercase hexadecimal digits.
inline constexpr std::size_t fingerprint_digits = 16;
std::array<char, fingerprint_digits> fingerprint_text(Fingerprint fingerprint);

class Report {
public:
    Report(ReportFormat& format, const Fingerprints& baseline, const ReportSetting& setting);

    // The findings of one record, or of none; `name_seen_before` counts the
    // earlier records of the document with the record's name. Empties `found`.
    void add(Findings& found, std::uint32_t name_seen_before = 0);

    // Writes the summary; the run fails when an error is left.
    const Summary& finish();

private:
    ReportFormat& format_;
    const Fingerprints& baseline_;
    ReportSetting setting_;
    Summary summary_;
    std::map<std::tuple<Rule, std::string_view>, std::uint32_t> occurrences_;
    std::string key_;  // of a fingerprint, kept from finding to finding
};
