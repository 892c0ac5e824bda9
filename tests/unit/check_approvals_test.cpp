// The check's approvals: dates, which approval a finding takes, the day an
// approval expires, and the file read back.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "audit/check/approvals.h"
#include "scratch_folder.h"

namespace {

// A date here has a fixed width, four digits, two and two with hyphens between, so "2026-1-01" and
// "2026-01-01Z" both fail. The February rows hold the Gregorian leap rule: 2000 divides by 400 and
// has a 29th, 1900 divides only by 100 and has none.
TEST(ApprovalDates, AreDaysOfTheCalendar) {
    const struct {
        const char* text;
        bool date;
    } cases[] = {
        {"2026-01-01", true},  {"2026-12-31", true},  {"2024-02-29", true},  {"2000-02-29", true},
        {"2026-02-28", true},  {"0001-01-01", true},  {"1900-02-29", false}, {"2026-02-29", false},
        {"2026-04-31", false}, {"2026-00-10", false}, {"2026-13-01", false}, {"2026-01-00", false},
        {"2026-01-32", false}, {"2026-1-01", false},  {"26-01-01", false},   {"2026/01/01", false},
        {"2026-01-01Z", false}, {"2026-0a-01", false}, {"", false},          {"2026-11-30", true},
        {"2026-06-31", false}, {"2026-09-31", false}, {"2026-03-31", true},  {"2026-07-31", true},
    };
    for (const auto& date_case : cases) {
        EXPECT_EQ(is_date(date_case.text), date_case.date) << date_case.text;
    }
}

// An approval without a path covers its rule and record at whatever path; one without an expiry
// date stays in force. The number goes into the reason too, and the tests tell approvals apart by
// it.
Approval approval(std::size_t number, Rule rule, const char* record, std::optional<std::string> path,
                  std::optional<std::string> expires = std::nullopt) {
    Approval made;
    made.number = number;
    made.rule = rule;
    made.record = record;
    made.path = std::move(path);
    made.reason = "reason " + std::to_string(number);
    made.expires = std::move(expires);
    return made;
}

// Source and message are the same in each finding made here, so the lookups below differ only in
// rule, record and path.
Finding finding(Rule rule, const char* record, const char* path) {
    return {rule, Source::cells, record, path, "message"};
}

// Reduces approvals to their numbers, in the order given, so that an expected list also fixes the
// order the index reports them in.
std::vector<std::size_t> numbers(const std::vector<const Approval*>& approvals) {
    std::vector<std::size_t> listed;
    for (const Approval* approval : approvals) {
        listed.push_back(approval->number);
    }
    return listed;
}

TEST(ApprovalIndex, TheApprovalWithThePathSilencesAndEveryMatchIsUsed) {
    const Approvals approvals{"approvals.json",
                              {approval(1, Rule::duplicate_pin_name, "C1", std::nullopt),
                               approval(2, Rule::duplicate_pin_name, "C1", "pin \"A\""),
                               approval(3, Rule::duplicate_pin_name, "C2", "pin \"A\""),
                               approval(4, Rule::cell_without_pins, "C1", std::nullopt)}};
    // Approvals 1 and 2 both fit a finding at pin "A". Trying them in both orders shows that the
    // one naming the path wins by its path and not by its place in the file.
    for (const std::vector<std::size_t>& order : {std::vector<std::size_t>{0, 1}, std::vector<std::size_t>{1, 0}}) {
        const Approvals reordered{approvals.file,
                                  {approvals.entries[order[0]], approvals.entries[order[1]], approvals.entries[2],
                                   approvals.entries[3]}};
        ApprovalIndex index(reordered, "2026-06-01", 1);
        const Approval* silencing = index.match(finding(Rule::duplicate_pin_name, "C1", "pin \"A\""));
        ASSERT_NE(silencing, nullptr);
        EXPECT_EQ(silencing->number, 2u);
        // Approval 2 names another pin, so the finding at pin "B" falls back to approval 1, which
        // names no path.
        const Approval* other_path = index.match(finding(Rule::duplicate_pin_name, "C1", "pin \"B\""));
        ASSERT_NE(other_path, nullptr);
        EXPECT_EQ(other_path->number, 1u);
        EXPECT_EQ(index.match(finding(Rule::duplicate_pin_name, "C3", "pin \"A\"")), nullptr);
        EXPECT_EQ(index.match(finding(Rule::empty_pin_name, "C1", "pin \"A\"")), nullptr);
        // Approval 3 is for C2 and approval 4 for a rule that no lookup asked about, so neither
        // matched. Staleness depends on the lookups made before, so it is read after them.
        EXPECT_EQ(numbers(index.stale()), (std::vector<std::size_t>{3, 4}));
        EXPECT_TRUE(index.expired().empty());
    }
}

// The expiry day itself still counts: an approval expiring on 2026-06-30 silences on that day and
// lapses on 2026-07-01.
TEST(ApprovalIndex, AnApprovalSilencesThroughItsDay) {
    const struct {
        const char* today;
        bool expired;
    } cases[] = {
        {"2026-06-29", false},
        {"2026-06-30", false},
        {"2026-07-01", true},
        {"2027-01-01", true},
    };
    for (const auto& day : cases) {
        SCOPED_TRACE(day.today);
        const Approvals approvals{"approvals.json",
                                  {approval(1, Rule::unused_cell, "C1", std::nullopt, "2026-06-30"),
                                   approval(2, Rule::unused_cell, "C2", std::nullopt)}};
        ApprovalIndex index(approvals, day.today, 1);
        // The lookup must return null exactly on the days when the approval has expired, so both
        // sides are compared as booleans.
        EXPECT_EQ(index.match(finding(Rule::unused_cell, "C1", "")) == nullptr, day.expired);
        EXPECT_EQ(numbers(index.expired()), day.expired ? std::vector<std::size_t>{1} : std::vector<std::size_t>{});
        // An expired approval is not stale as well; one in force that matched nothing is.
        EXPECT_EQ(numbers(index.stale()), (std::vector<std::size_t>{2}));
    }
}

TEST(ApprovalsFile, IsReadWithEachMember) {
    const ScratchStream stream;
    ASSERT_NE(stream.get(), nullptr);
    // The raw string hands the reader the escapes as they stand. The second entry lists its
    // members in another order than the first, and gives the optional ones too.
    std::fputs(R"({"approvals": [
        {"rule": "shared-cell-pin", "record": "U1", "reason": "power pins in every gate"},
        {"expires": "2027-01-31", "reason": "until the next release", "path": "pin \"A\"", "record": "C\u00e9",
         "rule": "duplicate-pin-name"}]})",
               stream.get());
    // The stream stands at its end after the write; reading must start from the first byte.
    std::rewind(stream.get());
    const Approvals approvals = read_approvals(stream.get(), "site.json", 0);
    EXPECT_EQ(approvals.file, "site.json");
    ASSERT_EQ(approvals.entries.size(), 2u);
    const Approval& first = approvals.entries[0];
    EXPECT_EQ(first.number, 1u);
    EXPECT_EQ(first.rule, Rule::shared_cell_pin);
    EXPECT_EQ(first.record, "U1");
    EXPECT_EQ(first.path, std::nullopt);
    EXPECT_EQ(first.reason, "power pins in every gate");
    EXPECT_EQ(first.expires, std::nullopt);
    const Approval& second = approvals.entries[1];
    EXPECT_EQ(second.number, 2u);
    EXPECT_EQ(second.rule, Rule::duplicate_pin_name);
    EXPECT_EQ(second.record, "C\xc3\xa9");
    EXPECT_EQ(second.path, std::optional<std::string>("pin \"A\""));
    EXPECT_EQ(second.expires, std::optional<std::string>("2027-01-31"));
    EXPECT_EQ(approval_label(first), "approval 1: shared-cell-pin on \"U1\"");
    // The label adds the path only when the approval has one, and writes it without further
    // quotes, since a path brings its own.
    EXPECT_EQ(approval_label(second), "approval 2: duplicate-pin-name on \"C\xc3\xa9\" at pin \"A\"");
}

}  // namespace
