// A site's approvals: findings it intends to keep, each with its reason,
// read from a JSON file {"approvals": [{"rule", "record", "path"?,
// "reason", "expires"?}, ...]}.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "audit/check/finding.h"
#include "audit/name_table.h"

struct Approval {
    std::size_t number = 0;  // from 1, in the file's order
    Rule rule = Rule::duplicate_record_name;
    std::string record;
    std::optional<std::string> path;     // without it, every path of the rule on the record
    std::string reason;
    std::optional<std::string> expires;  // YYYY-MM-DD: it silences through that day
};

struct Approvals {
    std::string file;  // as the command line names it
    std::vector<Approval> entries;
};

// An approvals file that cannot be taken: the line names the file, and the
// entry where there is one.
class ApprovalsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads `file` (opened for binary reading) to its end, as it reads, and
// holds the entries alone; raises ApprovalsError at the first byte or entry
// that cannot be taken. `seed` seeds the hash that finds an entry given twice.
Approvals read_approvals(std::FILE* file, const std::string& name, std::uint64_t seed);

// Whether `text` is a date YYYY-MM-DD of the Gregorian calendar.
bool is_date(std::string_view text);

// "approval 2: unused-cell on \"C2\"", with " at <path>" for an entry with a path.
std::string approval_label(const Approval& approval);

// The approvals in force on `today` (YYYY-MM-DD), held against the findings.
class ApprovalIndex {
public:
    // `seed` seeds the hash of the records' names, which the documents give.
    ApprovalIndex(const Approvals& approvals, const std::string& today, std::uint64_t seed);

    // The approval that silences the finding, the one with its path before
    // the one without; every approval that matches it counts as used.
    // Null when none does.
    const Approval* match(const Finding& finding);

    // In the file's order: those in force that matched no finding, and
    // those past their date.
    std::vector<const Approval*> stale() const;
    const std::vector<const Approval*>& expired() const { return expired_; }

private:
    NameTable records_;
    std::vector<std::vector<std::size_t>> by_record_;  // of those in force, by the record's number
    std::vector<const Approval*> entries_;
    std::vector<bool> used_;
    std::vector<const Approval*> expired_;
};
