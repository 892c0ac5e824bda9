// Numbers, fingerprints and tallies the findings, holds them against the
// baseline and the approvals, and hands them to the report's format.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "audit/check/approvals.h"
#include "audit/report_sink.h"
#include "audit/check/finding.h"
#include "document/document.h"

using Fingerprint = std::uint64_t;

// Which findings fail the run: `check --fail-on`, its values named in the
// order of the enum.
enum class FailOn : unsigned char { error, warning, never };
inline constexpr std::string_view fail_on_names[] = {"error", "warning", "never"};
static_assert(std::size(fail_on_names) == static_cast<std::size_t>(FailOn::never) + 1);

bool fails_run(Severity severity, FailOn fail_on);

struct RuleOutcome {
    std::string_view not_run;  // why the rule did not run; empty when it ran
    std::uint64_t reported = 0;    // new findings
    std::uint64_t suppressed = 0;  // baselined
    std::uint64_t approved = 0;
    bool fails = false;            // its new findings fail the run
};

// What the run found, as every format tells it at its end.
struct Summary {
    std::uint64_t errors = 0;      // new
    std::uint64_t warnings = 0;    // new
    std::uint64_t suppressed = 0;  // baselined
    std::uint64_t approved = 0;
    bool failed = false;           // a rule fails the run
    std::array<RuleOutcome, rule_count> rules;
    const Approvals* approvals = nullptr;  // when the run was given approvals
    // In order: the baseline's fingerprints and the approvals in force that
    // matched no finding, and the approvals past their date.
    std::vector<Fingerprint> stale_baseline;
    std::vector<const Approval*> stale_approvals;
    std::vector<const Approval*> expired_approvals;
};

// A finding new to the site, held by the baseline (old debt), or approved
// (an intended exception).
enum class FindingState : unsigned char { fresh, baselined, approved };

// "new", "baselined", "approved".
std::string_view state_name(FindingState state);

struct ReportedFinding {
    const Finding& finding;
    const std::string& file;
    const std::string& artifact;   // the file the finding is located in, as the command line names it
    std::string_view fingerprint;  // as fingerprint_text() writes it
    FindingState state;
    const Approval* approval;      // the one that silences it, when approved
    bool opens_record;             // the first of a record's findings (not of findings of no one record)

    bool suppressed() const { return state != FindingState::fresh; }
};

class ReportFormat {
public:
    virtual ~ReportFormat() = default;
    // The cell whose findings come next, lent until the next one.
    virtual void cell_read(const Cell&) {}
    virtual void add(const ReportedFinding& finding) = 0;
    virtual void finish(const Summary& summary) = 0;
};

// A baseline's fingerprints, sorted, 8 bytes each; searched, not hashed: a
// baseline holds whatever numbers its file says, and a million that share
// their low 32 bits (all std::hash keeps of them here) would fill one bucket.
class Fingerprints {
public:
    Fingerprints() = default;
    explicit Fingerprints(std::vector<Fingerprint> prints) : sorted_(std::move(prints)) {
        std::sort(sorted_.begin(), sorted_.end());
        sorted_.erase(std::unique(sorted_.begin(), sorted_.end()), sorted_.end());
        sorted_.shrink_to_fit();
    }
    // Its place in the order, or size() when it is not there.
    std::size_t find(Fingerprint print) const {
        const auto at = std::lower_bound(sorted_.begin(), sorted_.end(), print);
        return at != sorted_.end() && *at == print ? static_cast<std::size_t>(at - sorted_.begin()) : sorted_.size();
    }
    std::size_t size() const { return sorted_.size(); }
    bool contains(Fingerprint print) const { return find(print) < size(); }
    Fingerprint operator[](std::size_t at) const { return sorted_[at]; }

private:
    std::vector<Fingerprint> sorted_;
};

// How a report's fingerprints are made, as it names it; a baseline whose
// fingerprints were made otherwise must be made again.
inline constexpr std::string_view fingerprint_scheme = "complib-audit-3";

struct ReportSetting {
    std::array<bool, rule_count> ignored{};
    std::string cells_file;  // empty without a cell document
    std::string parts_file;  // empty without a parts document
    std::string cells_artifact;  // the files the findings of each document are located in
    std::string parts_artifact;
    std::uint64_t key_seed = 0;  // of the hash that counts equal findings: the run's own
    FailOn fail_on = FailOn::error;
    const Approvals* approvals = nullptr;  // none without --approvals
    std::string today;                     // YYYY-MM-DD, the day approvals expire against
};

// The fingerprint of a finding: the hash of its rule, its document's mode,
// its record's name, its path and its occurrence, the number of findings
// before it in the document with the same four. So it does not depend on
// ids, on messages, nor on the order of records or findings that differ in
// any of the four. Findings of one rule and path in records that share a
// name are numbered in document order: when the records swap, the set of
// their fingerprints stays; when one of them gains such a finding, those
// after it are numbered anew.
Fingerprint fingerprint(const Finding& finding, std::uint32_t occurrence);

// A fingerprint as reports write it: 16 lowercase hexadecimal digits.
inline constexpr std::size_t fingerprint_digits = 16;
std::array<char, fingerprint_digits> fingerprint_text(Fingerprint fingerprint);

// What the report keeps of the records of one name, to number their
// findings across the document: where the keys of the first record's
// findings lie among those it keeps.
struct NameFindings {
    std::uint32_t first = 0;
    std::uint32_t end = 0;
    bool sorted = false;
};

class Report {
public:
    Report(ReportFormat& format, const Fingerprints& baseline, const ReportSetting& setting);

    // The findings of one record: `name` is the report's state for the
    // record's name, `first` whether no record of the name came before it
    // in the document. Empties `found`.
    void add(Findings& found, NameFindings& name, bool first);
    // Findings of no one record (of each name once, or of many records),
    // whose keys no record's findings share.
    void add(Findings& found);

    // Shows the format the cell whose findings are added next.
    void cell_read(const Cell& cell) { format_.cell_read(cell); }

    // Writes the summary; the run fails when an error is left.
    const Summary& finish();

private:
    ReportFormat& format_;
    const Fingerprints& baseline_;
    ReportSetting setting_;
    Summary summary_;
    std::vector<bool> baseline_matched_;
    std::optional<ApprovalIndex> approvals_;
    FindingState state_of(const Finding& finding, Fingerprint print, const Approval*& approval);
    void add(Findings& found, NameFindings* name, bool first);
    std::uint32_t count_in_first(NameFindings& name, Fingerprint key);

    // The hashes of the keys (without the occurrence) of the findings of
    // the first record of each name, and of the findings being added.
    std::deque<Fingerprint> keys_;
    // Of the findings of a record whose name came before, by that hash:
    // how many the later records of the name have had.
    std::unordered_map<Fingerprint, std::uint32_t> later_;
    std::unordered_map<Fingerprint, std::uint32_t> local_;  // of the findings being added, when many
    std::string key_;  // of a fingerprint, kept from finding to finding
};
