// complib-audit check's approvals and exit policies, diff's exit policies,
// and --help and --version, on the real programs (complib-pin's on Windows).
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "check_databases.h"

namespace {

// Four findings: an error on pin "A" of C1, a warning on C2 itself, and two
// errors on C3, on its pins "B" and "C".
const std::string four_faults = cell(1, "C1", {{"A", 0, 0}, {"A", 10, 0}}) + cell(2, "C2", {}) +
                                cell(3, "C3", {{"B", 0, 0}, {"B", 10, 0}, {"C", 20, 0}, {"C", 30, 0}});
// Each expected line gives the file, the record, the severity, the message and the rule's id in
// brackets. Pins are counted from 1 within their cell, so the two pins "C" of C3 are 3 and 4.
// These strings are built at start-up in the order of their definitions, so the tables that join
// them must stay below them.
const std::string c1_line = "cells.json: C1: error: cell \"C1\" has 2 pins named \"A\": pins 1, 2 [duplicate-pin-name]\n";
const std::string c2_line = "cells.json: C2: warning: cell \"C2\" has no pins [cell-without-pins]\n";
const std::string c3_b_line = "cells.json: C3: error: cell \"C3\" has 2 pins named \"B\": pins 1, 2 [duplicate-pin-name]\n";
const std::string c3_c_line = "cells.json: C3: error: cell \"C3\" has 2 pins named \"C\": pins 3, 4 [duplicate-pin-name]\n";

// One approvals list and the whole report expected for it. The findings are the same in each case,
// so the cases differ only in what the entries silence and in how the entries themselves are
// reported.
struct ApprovalCase {
    const char* name;
    // JSON objects separated by commas, without the brackets, which the test puts around them. An
    // empty string gives an empty list.
    std::string entries;  // of the "approvals" array
    std::string out;      // the text report, LF for CR LF
    // No case passes --fail-on, so the default policy decides: 1 while an unapproved error is
    // left, 0 once none is.
    unsigned long status;
};

// The counts start from 3 errors and 1 warning. An entry for C3 without a path takes both of its
// errors, which leaves 1 error, 1 warning and 2 approved. A path left out covers any path, while
// an empty path covers only a finding on the record itself, so it fits C2 but is stale on C1.
// Record "C" with path "1" guards against comparing record and path run together, which would read
// as "C1". An expired entry counts as neither approved nor stale, and the notes number entries by
// their place in the file.
const ApprovalCase approval_cases[] = {
    {"exact_match",
     R"({"rule": "duplicate-pin-name", "record": "C1", "path": "pin \"A\"", "reason": "a test fixture"})",
     c2_line + c3_b_line + c3_c_line + "2 errors, 1 warning, 0 suppressed, 1 approved, 0 stale approvals\n", 1},
    {"without_a_path_every_path_of_the_record",
     R"({"rule": "duplicate-pin-name", "record": "C3", "reason": "two pads each"})",
     c1_line + c2_line + "1 error, 1 warning, 0 suppressed, 2 approved, 0 stale approvals\n", 1},
    {"two_findings_need_two_entries",
     R"({"rule": "duplicate-pin-name", "record": "C3", "path": "pin \"B\"", "reason": "two pads"})",
     c1_line + c2_line + c3_c_line + "2 errors, 1 warning, 0 suppressed, 1 approved, 0 stale approvals\n", 1},
    {"every_finding_approved",
     R"({"rule": "duplicate-pin-name", "record": "C1", "reason": "r"},
        {"rule": "cell-without-pins", "record": "C2", "path": "", "reason": "mechanical"},
        {"rule": "duplicate-pin-name", "record": "C3", "path": "pin \"B\"", "reason": "r"},
        {"rule": "duplicate-pin-name", "record": "C3", "path": "pin \"C\"", "reason": "r", "expires": "2999-12-31"})",
     "0 errors, 0 warnings, 0 suppressed, 4 approved, 0 stale approvals\n", 0},
    {"stale_on_another_record_rule_or_path",
     R"({"rule": "duplicate-pin-name", "record": "C9", "reason": "gone"},
        {"rule": "cell-without-pins", "record": "C1", "reason": "wrong rule"},
        {"rule": "duplicate-pin-name", "record": "C1", "path": "pin \"B\"", "reason": "wrong path"})",
     c1_line + c2_line + c3_b_line + c3_c_line +
         "approvals.json: approval 1: duplicate-pin-name on \"C9\": matched no finding\n"
         "approvals.json: approval 2: cell-without-pins on \"C1\": matched no finding\n"
         "approvals.json: approval 3: duplicate-pin-name on \"C1\" at pin \"B\": matched no finding\n"
         "3 errors, 1 warning, 0 suppressed, 0 approved, 3 stale approvals\n", 1},
    {"expired_no_longer_silences",
     R"({"rule": "cell-without-pins", "record": "C2", "reason": "until the fix", "expires": "2020-01-01"})",
     c1_line + c2_line + c3_b_line + c3_c_line +
         "approvals.json: approval 1: cell-without-pins on \"C2\": expired on 2020-01-01, it no longer silences\n"
         "3 errors, 1 warning, 0 suppressed, 0 approved, 0 stale approvals\n", 1},
    {"of_a_rule_that_did_not_run_not_stale",
     R"({"rule": "unused-cell", "record": "C2", "reason": "needs the parts"},
        {"rule": "cell-without-pins", "record": "C9", "reason": "stale"})",
     c1_line + c2_line + c3_b_line + c3_c_line +
         "approvals.json: approval 2: cell-without-pins on \"C9\": matched no finding\n"
         "3 errors, 1 warning, 0 suppressed, 0 approved, 1 stale approval\n", 1},
    {"alike_entries_are_not_repeats",
     R"({"rule": "duplicate-pin-name", "record": "C1", "reason": "r"},
        {"rule": "duplicate-pin-name", "record": "C1", "path": "", "reason": "the record itself"},
        {"rule": "cell-without-pins", "record": "C1", "reason": "another rule"},
        {"rule": "duplicate-pin-name", "record": "C", "path": "1", "reason": "the record's end in the path"})",
     c2_line + c3_b_line + c3_c_line +
         "approvals.json: approval 2: duplicate-pin-name on \"C1\" at : matched no finding\n"
         "approvals.json: approval 3: cell-without-pins on \"C1\": matched no finding\n"
         "approvals.json: approval 4: duplicate-pin-name on \"C\" at 1: matched no finding\n"
         "2 errors, 1 warning, 0 suppressed, 1 approved, 3 stale approvals\n", 1},
    // A rule that did not run: taken, neither approved nor stale.
    {"reasons_of_characters_beside_white_space",
     R"({"rule": "unused-cell", "record": "X1", "reason": "\b"},
        {"rule": "unused-cell", "record": "X2", "reason": "\u000e"},
        {"rule": "unused-cell", "record": "X3", "reason": "\u001f"},
        {"rule": "unused-cell", "record": "X4", "reason": "\u0084"},
        {"rule": "unused-cell", "record": "X5", "reason": "\u0086"},
        {"rule": "unused-cell", "record": "X6", "reason": "\u1fff"},
        {"rule": "unused-cell", "record": "X7", "reason": "\u200b"},
        {"rule": "unused-cell", "record": "X8", "reason": "\u2027"},
        {"rule": "unused-cell", "record": "X9", "reason": "\u202a"},
        {"rule": "unused-cell", "record": "X10", "reason": "\u205e"},
        {"rule": "unused-cell", "record": "X11", "reason": "\u3001"},
        {"rule": "unused-cell", "record": "X12", "reason": "\ufeff"},
        {"rule": "unused-cell", "record": "X13", "reason": "\ud800\udc00"})",
     c1_line + c2_line + c3_b_line + c3_c_line + "3 errors, 1 warning, 0 suppressed, 0 approved, 0 stale approvals\n", 1},
    {"empty_list", "",
     c1_line + c2_line + c3_b_line + c3_c_line + "3 errors, 1 warning, 0 suppressed, 0 approved, 0 stale approvals\n", 1},
};

// Joins the shared fixture to the table's type, so each row runs as a test of its own with a fresh
// fixture object.
class ApprovalTest : public CheckTest, public ::testing::WithParamInterface<ApprovalCase> {};

// Compares the whole output instead of searching in it, so a finding silenced by mistake, a line
// too many or a changed order fails the case.
TEST_P(ApprovalTest, SilencesExactlyItsFindings) {
    document("cells.json", "cell", four_faults);
    // The line end after the closing brace is part of the test: white space after the JSON value
    // must not make the file invalid.
    write_file("approvals.json", "{\"approvals\": [" + GetParam().entries + "]}\r\n");
    const ToolRun checked = check({"--approvals", "approvals.json", "cells.json"});
    // The table writes bare line feeds to stay readable; text_lines turns them into the line ends
    // the program prints.
    EXPECT_EQ(checked.out, text_lines(GetParam().out));
    EXPECT_EQ(checked.err, "");
    // The status is checked apart from the text, because a right summary could still come with a
    // wrong exit status.
    EXPECT_EQ(checked.status, GetParam().status);
}

// GoogleTest takes the row's name as the last part of the test's name, so names must be unique
// within the table and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Approvals, ApprovalTest, ::testing::ValuesIn(approval_cases),
                         [](const ::testing::TestParamInfo<ApprovalCase>& info) { return info.param.name; });

// An approvals file that must be refused as a whole, and the message for it.
struct RefusalCase {
    const char* name;
    // A std::string and not a char pointer, since some rows hold zero bytes that would end a C
    // string early.
    std::string file;  // the approvals file
    std::string err;   // after "complib-audit: approvals.json: "
};

// The answer to a text that is not JSON, and to valid JSON whose top level is not an object with
// "approvals" as its one member, such as a bare list or an object with a further member.
const std::string shape =
    R"(not an approvals file: write {"approvals": [{"rule": ..., "record": ..., "reason": ...}, ...]})";
// Ends the message both for a reason left out and for one made of white space alone; the words
// before it tell the two apart.
const std::string why = "say why the finding is intended";

// Expected with and without a byte order mark. The unmarked row has a zero byte before each
// character, so the encoding has to be told from the bytes themselves and not from a mark.
const std::string utf16_text =
    "UTF-16 text at byte 0: the approvals file is UTF-8 as complib-audit reads it, which Windows PowerShell 5's > "
    "re-encodes; write it byte for byte with cmd.exe's > or PowerShell 7.4's";

// Entries count from 1 and bytes from 0. In the row not_json the opening text takes bytes 0 to 14,
// so the stray brace is at byte 15. In text_too_long the record's text begins at byte 50 and has
// 1048577 characters, one over the limit, so the position reported is 50 + 1048577 = 1048627.
// Repeats are judged by rule, record and path: a different reason does not make an entry new, but
// a path given against one left out does. The rows with zero bytes pass a length, as the literal
// would otherwise be cut at the first zero.
const RefusalCase refusal_cases[] = {
    {"missing_reason", R"({"approvals": [{"rule": "unused-cell", "record": "C2"}]})",
     "approval 1: no \"reason\": " + why},
    {"empty_reason", R"({"approvals": [{"rule": "unused-cell", "record": "C2", "reason": " "}]})",
     "approval 1: an empty \"reason\": " + why},
    {"unknown_rule",
     R"({"approvals": [{"rule": "unused-cell", "record": "C2", "reason": "r"}, {"rule": "unused-cells", "record": "C2", "reason": "r"}]})",
     "approval 2: unknown rule \"unused-cells\""},
    {"malformed_date", R"({"approvals": [{"rule": "unused-cell", "record": "C2", "reason": "r", "expires": "2027-02-29"}]})",
     "approval 1: \"expires\" is not a date YYYY-MM-DD: \"2027-02-29\""},
    {"date_and_time", R"({"approvals": [{"rule": "unused-cell", "record": "C2", "reason": "r", "expires": "2027-01-01T00:00"}]})",
     "approval 1: \"expires\" is not a date YYYY-MM-DD: \"2027-01-01T00:00\""},
    {"missing_rule", R"({"approvals": [{"record": "C2", "reason": "r"}]})", "approval 1: no \"rule\""},
    {"missing_record", R"({"approvals": [{"rule": "unused-cell", "reason": "r"}]})", "approval 1: no \"record\""},
    {"path_not_a_string", R"({"approvals": [{"rule": "unused-cell", "record": "C2", "path": 3, "reason": "r"}]})",
     "approval 1: \"path\" is not a string"},
    {"unknown_member", R"({"approvals": [{"rule": "unused-cell", "record": "C2", "reason": "r", "until": "x"}]})",
     "approval 1: unknown member \"until\" (rule, record, path, reason, expires)"},
    {"entry_not_an_object", R"({"approvals": ["unused-cell C2"]})", "approval 1: not an object"},
    {"repeated_entry",
     R"({"approvals": [{"rule": "unused-cell", "record": "C2", "reason": "r"}, {"rule": "unused-cell", "record": "C2", "reason": "s"}]})",
     "approval 2 repeats approval 1: give each finding one approval"},
    {"repeated_entry_with_its_path",
     R"({"approvals": [{"rule": "unused-cell", "record": "C2", "reason": "r"},
        {"rule": "duplicate-pin-name", "record": "C3", "path": "pin \"B\"", "reason": "r"},
        {"rule": "duplicate-pin-name", "record": "C3", "reason": "r"},
        {"rule": "duplicate-pin-name", "record": "C3", "path": "pin \"B\"", "reason": "s"}]})",
     "approval 4 repeats approval 2: give each finding one approval"},
    {"not_json", R"({"approvals": [})", "not JSON at byte 15: " + shape},
    {"zeros", std::string(100000, '\0'), "not JSON at byte 0: " + shape},
    {"list_given_twice",
     R"({"approvals": [{"rule": "unused-cell", "record": "C2", "reason": "r"}], "approvals": []})",
     "\"approvals\" is given twice"},
    {"member_given_twice", R"({"approvals": [{"rule": "unused-cell", "record": "C2", "reason": "r", "reason": "s"}]})",
     "approval 1: \"reason\" is given twice"},
    {"no_break_space_reason", "{\"approvals\": [{\"rule\": \"unused-cell\", \"record\": \"C2\", \"reason\": \"\xC2\xA0\"}]}",
     "approval 1: an empty \"reason\": " + why},
    {"white_space_reason",  // every character of Unicode's White_Space
     R"({"approvals": [{"rule": "unused-cell", "record": "C2", "reason": )"
     R"("\t\n\u000b\f\r \u0085\u00a0\u1680\u2000\u2001\u2005\u200a\u2028\u2029\u202f\u205f\u3000"}]})",
     "approval 1: an empty \"reason\": " + why},
    {"text_too_long",
     R"({"approvals": [{"rule": "unused-cell", "record": ")" + std::string(1048577, 'C') + R"(", "reason": "r"}]})",
     "a text longer than 1048576 bytes at byte 1048627"},
    {"byte_order_mark", "\xEF\xBB\xBF{\"approvals\": []}",
     "a UTF-8 byte order mark at byte 0: complib-audit reads none; remove the file's first 3 bytes (EF BB BF), "
     "or write the approvals file again with cmd.exe's >"},
    {"utf16_big_endian_unmarked", std::string("\0{\0}", 4),
     utf16_text},
    {"utf16", std::string("\xFF\xFE{\0}\0", 6),
     utf16_text},
    {"list_alone", R"([{"rule": "unused-cell", "record": "C2", "reason": "r"}])", shape},
    {"text_alone", R"("approvals")", shape},
    {"member_more", R"({"approvals": [], "baseline": []})", shape},
};

// A class apart from ApprovalTest because a parameterized fixture is bound to one parameter type.
class ApprovalRefusalTest : public CheckTest, public ::testing::WithParamInterface<RefusalCase> {};

// A bad approvals file must stop the run before anything is reported. Going on without the
// approvals would show findings that were meant to be silenced, and going on with half of them
// would hide the mistake.
TEST_P(ApprovalRefusalTest, IsAUsageErrorNamingTheFileAndTheEntry) {
    document("cells.json", "cell", four_faults);
    write_file("approvals.json", GetParam().file);
    // The report is sent to a file so that the test can also see whether a refused run leaves one
    // behind.
    const ToolRun checked = check({"--approvals", "approvals.json", "--output", "report.txt", "cells.json"});
    EXPECT_EQ(checked.out, "");
    EXPECT_EQ(checked.err, "complib-audit: approvals.json: " + GetParam().err + text_end);
    // 64 is the status for wrong usage, kept apart from the 1 that means findings failed the
    // policy, so a script can tell a broken approvals file from a faulty library.
    EXPECT_EQ(checked.status, 64u);
    // The folder must hold just the two inputs: neither report.txt nor a temporary file may be
    // left.
    EXPECT_EQ(files_left(), (std::vector<std::string>{"approvals.json", "cells.json"}));
}

INSTANTIATE_TEST_SUITE_P(Approvals, ApprovalRefusalTest, ::testing::ValuesIn(refusal_cases),
                         [](const ::testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

// Read as it streams, a device of endless zeros is refused at its first byte.
TEST_F(CheckTest, ApprovalsThatNeverEndAreRefusedAtTheirFirstByte) {
    // A valid library, so that nothing but the approvals can cause the refusal.
    document("cells.json", "cell", four_faults);
    const ToolRun checked = check({"--approvals", zero_device, "cells.json"});
    EXPECT_EQ(checked.out, "");
    // The same message as for the finite file of zeros in the table, with the device's name in
    // place of the file's. A reader that first collected the whole input would never get as far as
    // printing it.
    EXPECT_EQ(checked.err, "complib-audit: " + std::string(zero_device) + ": not JSON at byte 0: " + shape + text_end);
    EXPECT_EQ(checked.status, 64u);
}

// Goes through what the approvals file shares with other inputs: a missing file, a clash with the
// output, reading from standard input, and standard input asked for twice.
TEST_F(CheckTest, ApprovalsAreAnInputLikeTheOthers) {
    document("cells.json", "cell", four_faults);
    const ToolRun missing = check({"--approvals", "missing.json", "cells.json"});
    EXPECT_EQ(missing.err, std::string("complib-audit: missing.json: cannot be opened") + text_end);
    // 66 means an input that cannot be opened, unlike the 64 for a file that opens but is not a
    // valid approvals file.
    EXPECT_EQ(missing.status, 66u);
    write_file("approvals.json", R"({"approvals": []})");
    // The output would replace the approvals file, so the command line is refused although both
    // names are valid on their own.
    const ToolRun overwritten = check({"--approvals", "approvals.json", "--output", "approvals.json", "cells.json"});
    EXPECT_EQ(overwritten.status, 64u);
    EXPECT_NE(overwritten.err.find("--output approvals.json is an input"), std::string::npos) << overwritten.err;
    // Standard input is now fed from the empty approvals list written above. The setting stays in
    // force for the runs that follow in this test.
    stdin_source = folder_ + separator + "approvals.json";
    const ToolRun piped = check({"--approvals", "-", "cells.json"});
    // The approvals part of the summary appears even for an empty list: giving the option is
    // enough.
    EXPECT_EQ(piped.out, text_lines(c1_line + c2_line + c3_b_line + c3_c_line +
                                     "3 errors, 1 warning, 0 suppressed, 0 approved, 0 stale approvals\n"));
    // Approvals and library both ask for standard input, which can be read only once, so this is
    // wrong usage.
    const ToolRun twice = check({"--approvals", "-", "-"});
    EXPECT_EQ(twice.status, 64u);
}

// The old library's baseline holds C1, C2 and C4; the new one fixed C4 and
// brought C3, and C2 is approved.
TEST_F(CheckTest, BaselineAndApprovalsTogether) {
    // Three findings: an error on C1 and a warning each on C2 and C4. The error is what makes the
    // run below end with 1 under the default policy.
    document("old.json", "cell", cell(1, "C1", {{"A", 0, 0}, {"A", 10, 0}}) + cell(2, "C2", {}) + cell(4, "C4", {}));
    const ToolRun adopted = check({"--format", "json", "--output", "baseline.json", "old.json"});
    // The steps below read the report this run writes, so the test stops here if the run did not
    // end as planned.
    ASSERT_EQ(adopted.status, 1u) << adopted.err;
    const std::string old_report = read_binary_file(folder_ + separator + "baseline.json");
    const std::vector<std::string> old_prints = json_strings_of(old_report, "fingerprint");
    // The fingerprints come in the order of the findings, C1, C2, C4, so the one at index 2 is
    // C4's. The size is asserted first because that index is used further down.
    ASSERT_EQ(old_prints.size(), 3u);
    // C1 and C2 are as before, but the file has another name. C1 must still be matched to the
    // baseline, so a finding's fingerprint may not depend on the file name.
    document("cells.json", "cell", cell(1, "C1", {{"A", 0, 0}, {"A", 10, 0}}) + cell(2, "C2", {}) +
                                       cell(3, "C3", {{"", 0, 0}}));
    // C2 is also in the baseline. It is expected under approved and not under suppressed, so an
    // approval takes precedence and a finding is counted once. The quotes in the reason test its
    // escaping in the JSON report.
    write_file("approvals.json", R"({"approvals": [{"rule": "cell-without-pins", "record": "C2", "reason": "a \"logo\""}]})");
    const std::vector<std::string> both = {"--baseline", "baseline.json", "--approvals", "approvals.json", "cells.json"};

    const ToolRun text = check(both);
    // Only C3 is new. C1 counts as suppressed and C2 as approved, and neither gets a line in the
    // text report.
    EXPECT_EQ(text.out, text_lines("cells.json: C3: error: pin 1 of cell \"C3\" has an empty name [empty-pin-name]\n"
                                   "1 error, 0 warnings, 1 suppressed, 1 approved, 0 stale approvals\n"));
    EXPECT_EQ(text.status, 1u);

    std::vector<std::string> json_arguments = both;
    // The format goes in front, so the file name stays last and the shared arguments stay as they
    // were.
    json_arguments.insert(json_arguments.begin(), {"--format", "json"});
    const std::string json = check(json_arguments).out;
    // Unlike the text, the JSON report also lists the silenced findings and tells them apart by
    // their state.
    EXPECT_EQ(json_strings_of(json, "record"), (std::vector<std::string>{"C1", "C2", "C3"}));
    EXPECT_EQ(json_strings_of(json, "state"), (std::vector<std::string>{"baselined", "approved", "new"}));
    // One reason in the whole report, as only the approved finding has one. The expected text
    // keeps its backslashes because the helper's result is compared in its escaped JSON form.
    EXPECT_EQ(json_strings_of(json, "reason"), (std::vector<std::string>{R"(a \"logo\")"}));
    // C4's finding is gone from the new library, so its fingerprint is the one stale entry of the
    // baseline. The approval matched C2, so the list of stale approvals is empty.
    EXPECT_NE(json.find("],\"stale_baseline\":[\"" + old_prints[2] + "\"],\"stale_approvals\":[],"), std::string::npos)
        << json;
    EXPECT_NE(json.find("\"summary\":{\"errors\":1,\"warnings\":0,\"suppressed\":1,\"approved\":1}}"), std::string::npos);

    // The report taken as the next baseline holds every finding it lists.
    write_file("next.json", json);
    // The new, the approved and the baselined finding are all suppressed now, which makes 3.
    // Without --approvals the summary has no counts of approvals.
    EXPECT_EQ(check({"--baseline", "next.json", "cells.json"}).out,
              std::string("0 errors, 0 warnings, 3 suppressed") + text_end);

    std::vector<std::string> junit_arguments = both;
    junit_arguments.insert(junit_arguments.begin(), {"--format", "junit"});
    const std::string junit = check(junit_arguments).out;
    // A rule whose findings are all silenced passes, but its case still says how many there were
    // and whether the baseline or an approval silenced them.
    EXPECT_NE(junit.find("name=\"duplicate-pin-name\">\r\n      <system-out>1 finding suppressed by the baseline"
                         "</system-out>\r\n    </testcase>"),
              std::string::npos)
        << junit;
    EXPECT_NE(junit.find("name=\"cell-without-pins\">\r\n      <system-out>1 finding approved</system-out>"),
              std::string::npos);
}

// The table above covers the text report; this covers the JSON and JUnit reports, where the same
// notes need other places and other escaping.
TEST_F(CheckTest, StaleAndExpiredApprovalsAreListedInEachFormat) {
    // Neither entry silences anything here, so the errors of the library remain and the run still
    // ends with 1.
    document("cells.json", "cell", four_faults);
    // The record's angle brackets need escaping in XML but not in JSON. The expiry is 29 February
    // of a leap year, a real date, where the table of refusals has the same day in a year without
    // one.
    write_file("approvals.json", R"({"approvals": [
        {"rule": "empty-pin-name", "record": "C<9>", "path": "p", "reason": "r"},
        {"rule": "cell-without-pins", "record": "C2", "reason": "r", "expires": "2020-02-29"}]})");
    const ToolRun json = check({"--format", "json", "--approvals", "approvals.json", "cells.json"});
    // Each entry keeps its number from the file, although the two stand in separate lists. The
    // stale one gives its path, the expired one its date.
    EXPECT_NE(json.out.find(R"("stale_approvals":[{"approval":1,"rule":"empty-pin-name","record":"C<9>","path":"p"}],)"
                            R"("expired_approvals":[{"approval":2,"rule":"cell-without-pins","record":"C2",)"
                            R"("expires":"2020-02-29"}],)"),
              std::string::npos)
        << json.out;
    EXPECT_EQ(json.status, 1u);
    const ToolRun junit = check({"--format", "junit", "--approvals", "approvals.json", "cells.json"});
    // These notes belong to no single rule, so they stand at the level of the suite, after its
    // cases, and not inside one of them.
    EXPECT_NE(junit.out.find("    <system-out>approvals.json: approval 1: empty-pin-name on &quot;C&lt;9&gt;&quot; at p: "
                             "matched no finding\r\napprovals.json: approval 2: cell-without-pins on &quot;C2&quot;: "
                             "expired on 2020-02-29, it no longer silences\r\n</system-out>\r\n  </testsuite>"),
              std::string::npos)
        << junit.out;
}

// A library with an error and a warning, one with a warning alone, and a clean one.
const std::string with_errors = cell(1, "C1", {{"A", 0, 0}, {"A", 10, 0}}) + cell(2, "C2", {});
const std::string with_warnings = cell(1, "C1", {{"A", 0, 0}}) + cell(2, "C2", {});
const std::string clean = cell(1, "C1", {{"A", 0, 0}});

// A library, a policy, and what must follow from them in both the exit status and the JUnit
// report.
struct PolicyCase {
    const char* name;
    // Points at one of the three constants above, which must be defined for as long as the table
    // is used.
    const std::string* library;
    std::vector<std::string> policy;   // --fail-on and its value, or nothing
    // In the order of the report's cases, since the test compares the lists as they stand.
    std::vector<std::string> failing;  // the JUnit cases that fail
    unsigned long status;
};

// Each library is tried with each policy, and the library with errors also with none, which must
// act as "error" does. "warning" fails on errors too: it names the least severity that fails, so
// both rules are listed for the first library.
const PolicyCase policy_cases[] = {
    {"errors_by_default", &with_errors, {}, {"duplicate-pin-name"}, 1},
    {"errors_on_error", &with_errors, {"--fail-on", "error"}, {"duplicate-pin-name"}, 1},
    {"errors_on_warning", &with_errors, {"--fail-on", "warning"}, {"duplicate-pin-name", "cell-without-pins"}, 1},
    {"errors_never", &with_errors, {"--fail-on", "never"}, {}, 0},
    {"warnings_on_error", &with_warnings, {"--fail-on", "error"}, {}, 0},
    {"warnings_on_warning", &with_warnings, {"--fail-on", "warning"}, {"cell-without-pins"}, 1},
    {"warnings_never", &with_warnings, {"--fail-on", "never"}, {}, 0},
    {"clean_on_error", &clean, {"--fail-on", "error"}, {}, 0},
    {"clean_on_warning", &clean, {"--fail-on", "warning"}, {}, 0},
    {"clean_never", &clean, {"--fail-on", "never"}, {}, 0},
};

// The JUnit report's cases, by name, each with what it holds.
std::vector<std::pair<std::string, std::string>> junit_cases(const std::string& report) {
    std::vector<std::pair<std::string, std::string>> cases;
    // Ends just past the quote that opens the name, so the name begins where the match ends.
    const std::string opening = "<testcase classname=\"complib-audit check\" name=\"";
    // The position is moved past each match in the body, so the next search starts behind it and
    // the loop ends when none is left.
    for (std::size_t at = report.find(opening); at != std::string::npos; at = report.find(opening, at)) {
        at += opening.size();
        const std::size_t name_end = report.find('"', at);
        // What a case holds runs from the quote that closes its name to the next closing tag, so
        // this counts on each case having a closing tag of its own.
        const std::size_t end = report.find("</testcase>", name_end);
        cases.emplace_back(report.substr(at, name_end - at), report.substr(name_end, end - name_end));
    }
    return cases;
}

class PolicyTest : public CheckTest, public ::testing::WithParamInterface<PolicyCase> {};

// Runs the same library and policy as text and as JUnit, then uses the text report to know which
// rules have findings. A continuous integration server that reads the report must come to the same
// verdict as one that reads the status.
TEST_P(PolicyTest, TheStatusAndTheJunitCasesAgree) {
    const PolicyCase& policy = GetParam();
    document("cells.json", "cell", *policy.library);
    std::vector<std::string> arguments = policy.policy;
    arguments.push_back("cells.json");
    const ToolRun text = check(arguments);
    EXPECT_EQ(text.status, policy.status);
    EXPECT_EQ(text.err, "");

    // The same arguments with a format in front, so the policy is the same in both runs.
    arguments.insert(arguments.begin(), {"--format", "junit"});
    const ToolRun junit = check(arguments);
    EXPECT_EQ(junit.status, policy.status);
    std::vector<std::string> failing;
    for (const auto& [name, body] : junit_cases(junit.out)) {
        // The rule's id in brackets ends a finding's line in the text report, so finding this tag
        // there means the rule has at least one finding.
        const std::string line = " [" + name + "]";
        const bool found = text.out.find(line) != std::string::npos;
        if (body.find("<failure") != std::string::npos) {
            failing.push_back(name);
            // The failure must close with the finding's own line. A failure element without its
            // finding would not say what to mend.
            EXPECT_NE(body.find(line + "\r\n      </failure>"), std::string::npos) << body;
        } else if (found) {
            // A rule whose findings do not fail the run passes, and shows them.
            EXPECT_NE(body.find("<system-out>cells.json: "), std::string::npos) << body;
            EXPECT_NE(body.find(line + "\r\n</system-out>"), std::string::npos) << body;
        }
    }
    // Catches both a case that fails though the policy lets it pass and one that passes though it
    // should fail, as well as a changed order.
    EXPECT_EQ(failing, policy.failing);
    // The number of cases is written out, so adding or removing a rule means changing it here. The
    // failures are counted in cases and not in findings.
    EXPECT_NE(junit.out.find("<testsuite name=\"complib-audit check\" tests=\"15\" failures=\"" +
                             std::to_string(policy.failing.size()) + "\""),
              std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(FailOn, PolicyTest, ::testing::ValuesIn(policy_cases),
                         [](const ::testing::TestParamInfo<PolicyCase>& info) { return info.param.name; });

// The policy looks at what is left after silencing. The library has one error and one warning, and
// the first part approves only the error.
TEST_F(CheckTest, AnApprovedOrBaselinedErrorFailsNoPolicy) {
    document("cells.json", "cell", with_errors);
    write_file("approvals.json", R"({"approvals": [{"rule": "duplicate-pin-name", "record": "C1", "reason": "r"}]})");
    for (const char* policy : {"error", "warning"}) {
        const ToolRun checked = check({"--fail-on", policy, "--approvals", "approvals.json", "cells.json"});
        // With the error approved, "error" has nothing left to fail on and gives 0, while
        // "warning" still meets the open warning on C2 and gives 1.
        EXPECT_EQ(checked.status, std::string(policy) == "warning" ? 1u : 0u) << policy;
    }
    const ToolRun adopted = check({"--format", "json", "--output", "baseline.json", "cells.json"});
    ASSERT_EQ(adopted.status, 1u);
    // The baseline holds both findings, the warning included, so even the stricter policy passes.
    EXPECT_EQ(check({"--fail-on", "warning", "--baseline", "baseline.json", "cells.json"}).status, 0u);
}

TEST_F(CheckTest, WrongPoliciesAndApprovalOptionsAreUsage) {
    // A clean library would end with 0 if a wrong option were merely ignored, so the 64 below can
    // come only from the command line.
    document("cells.json", "cell", clean);
    // Each row is a command line after "check" and the problem it must name. "breaking" is a
    // policy of diff and is unknown here. The approvals files a.json and b.json are never written,
    // yet the answer is wrong usage and not a missing input: the command line is judged before
    // files are opened.
    const struct {
        std::vector<std::string> arguments;
        std::string problem;
    } cases[] = {
        {{"--fail-on", "errors", "cells.json"}, "unknown --fail-on errors (error, warning or never)"},
        {{"--fail-on", "breaking", "cells.json"}, "unknown --fail-on breaking (error, warning or never)"},
        {{"--fail-on", "never", "--fail-on", "error", "cells.json"}, "--fail-on is given twice"},
        {{"cells.json", "--fail-on"}, "--fail-on needs a value"},
        {{"--approvals", "a.json", "--approvals", "b.json", "cells.json"}, "--approvals is given twice"},
    };
    for (const auto& usage_case : cases) {
        const ToolRun checked = check(usage_case.arguments);
        EXPECT_EQ(checked.out, "");
        // A wrong line is answered with the problem followed by the command's usage, all on
        // standard error.
        EXPECT_EQ(checked.err, with_usage("complib-audit: " + usage_case.problem + check_usage) + text_end);
        EXPECT_EQ(checked.status, 64u);
    }
}

// Two releases of a parts library: a property's text changed (not breaking),
// and a part's top cell changed (breaking).
const std::string parts_before = part(1, "P1", "C1", "", {"Value"}, {{{"A", 1}}});
const std::string parts_texts = part(1, "P1", "C1", "", {}, {{{"A", 1}}});
const std::string parts_moved = part(1, "P1", "C2", "", {"Value"}, {{{"A", 1}}});

// A newer release to compare with parts_before, a policy, and the status that must follow.
struct DiffPolicyCase {
    const char* name;
    // Also tells the test which release this is: it compares this pointer with the address of
    // parts_moved.
    const std::string* after;
    const char* policy;  // none for the default
    unsigned long status;
};

// "any" fails on a difference of either kind and is also what applies without the option;
// "breaking" lets the changed text pass; "never" gives 0 even for a breaking change.
const DiffPolicyCase diff_policy_cases[] = {
    {"same_by_default", &parts_before, nullptr, 0},
    {"same_on_any", &parts_before, "any", 0},
    {"same_on_breaking", &parts_before, "breaking", 0},
    {"same_never", &parts_before, "never", 0},
    {"changed_by_default", &parts_texts, nullptr, 1},
    {"changed_on_any", &parts_texts, "any", 1},
    {"changed_on_breaking", &parts_texts, "breaking", 0},
    {"changed_never", &parts_texts, "never", 0},
    {"breaking_on_any", &parts_moved, "any", 1},
    {"breaking_on_breaking", &parts_moved, "breaking", 1},
    {"breaking_never", &parts_moved, "never", 0},
};

class DiffPolicyTest : public CheckTest, public ::testing::WithParamInterface<DiffPolicyCase> {};

TEST_P(DiffPolicyTest, FailsOnWhatThePolicyNames) {
    const DiffPolicyCase& policy = GetParam();
    document("old.json", "parts", parts_before);
    document("new.json", "parts", *policy.after);
    std::vector<std::string> arguments = {"diff", "old.json", "new.json"};
    // The run without --fail-on is the yardstick for the report. For rows with no policy the
    // second run has the same arguments.
    const ToolRun any = run_program(audit_path(), arguments, folder_);
    if (policy.policy) {
        // Inserted after the command's name, which must stay first: diff --fail-on any old.json
        // new.json.
        arguments.insert(arguments.begin() + 1, {"--fail-on", policy.policy});
    }
    const ToolRun run = run_program(audit_path(), arguments, folder_);
    EXPECT_EQ(run.status, policy.status);
    EXPECT_EQ(run.err, "");
    // The report is the same whatever the policy.
    EXPECT_EQ(run.out, any.out);
    // The mark must appear for the moved top cell and for no other release, so the "breaking" rows
    // test the policy and not a report that lacks the mark.
    EXPECT_EQ(run.out.find("[breaking]") != std::string::npos, policy.after == &parts_moved) << run.out;
}

INSTANTIATE_TEST_SUITE_P(FailOn, DiffPolicyTest, ::testing::ValuesIn(diff_policy_cases),
                         [](const ::testing::TestParamInfo<DiffPolicyCase>& info) { return info.param.name; });

// The lines of a text, without their line ends.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    // An empty text gives no lines, and a line end at the very end adds no empty line after it.
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find(text_end, at);
        // For a last line without a line end the count is far too large, and substr cuts it to the
        // rest of the text.
        lines.push_back(text.substr(at, end - at));
        at = end == std::string::npos ? text.size() : end + std::string_view(text_end).size();
    }
    return lines;
}

// Each command's usage line names, in the order of its help, every option
// the help describes, each with its value; and a wrong line ends with it.
// The options' help of both commands starts at one column, two spaces past
// the longest option and its value.
TEST_F(CheckTest, UsageLineListsTheOptionsOfTheHelp) {
    // A set, so help that starts at one column throughout leaves a single element, whatever the
    // number of options.
    std::set<std::size_t> columns;
    // The greatest column at which an option's value ends, taken over both commands, which is why
    // it is declared outside the loop.
    std::size_t longest = 0;
    for (const std::string command : {"diff", "check"}) {
        SCOPED_TRACE(command);
        const ToolRun help = audit({command, "--help"});
        const std::vector<std::string> lines = lines_of(help.out);
        ASSERT_GT(lines.size(), 2u);
        // The first line of the help must be the usage line, since the checks below take lines[0]
        // for it.
        EXPECT_EQ(lines[0].compare(0, usage_start.size() + command.size() + 1, usage_start + command + " "), 0);
        std::vector<std::string> described;
        for (const std::string& line : lines) {
            // Two spaces and two dashes mark the first line of an option's description; lines that
            // continue one do not match.
            if (line.compare(0, 4, "  --") == 0) {
                described.push_back(line.substr(2, line.find(' ', 2) - 2));
                // The space after the value. In a line such as "  --out FILE  words" the name ends
                // at column 7, the value at 12, and the words start at 14, which is 12 + 2.
                const std::size_t value_end = line.find(' ', line.find(' ', 2) + 1);
                longest = std::max(longest, value_end);
                columns.insert(line.find_first_not_of(' ', value_end));
            }
        }
        std::vector<std::string> listed;
        for (std::size_t at = lines[0].find(" [--"); at != std::string::npos; at = lines[0].find(" [--", at + 1)) {
            // The match begins at the space before the bracket, so the name starts two characters
            // later and runs to the next space. An option listed without a value would keep its
            // closing bracket and differ from the described name.
            const std::size_t name_end = lines[0].find(' ', at + 2);
            listed.push_back(lines[0].substr(at + 2, name_end - at - 2));
            EXPECT_NE(lines[0][name_end + 1], ']') << listed.back() << " without its value";
        }
        EXPECT_EQ(listed, described);
        // Two empty lists would be equal, so this keeps the comparison above from passing when
        // neither search found an option.
        EXPECT_FALSE(listed.empty());
        const ToolRun wrong = audit({command, "--no-such-option"});
        // Ties the error message to the help: both must show the same usage line, character for
        // character.
        EXPECT_EQ(wrong.err, "complib-audit: unknown option --no-such-option; " + lines[0] + text_end);
        EXPECT_EQ(wrong.status, 64u);
    }
    // Checked after the loop, as the longest option may belong to either command and both must
    // line up with it.
    EXPECT_EQ(columns, std::set<std::size_t>{longest + 2});
}

TEST_F(CheckTest, HelpListsTheUsageFormatsAndEveryRule) {
    const ToolRun help = audit({"--help"});
    EXPECT_EQ(help.status, 0u);
    EXPECT_EQ(help.err, "");
    const ToolRun check_help = check({"--help"});
    EXPECT_EQ(check_help.status, 0u);
    // The general help must contain each command's own help word for word, so the two cannot drift
    // apart.
    EXPECT_NE(help.out.find(check_help.out), std::string::npos);
    const ToolRun diff_help = audit({"diff", "--help"});
    EXPECT_EQ(diff_help.status, 0u);
    EXPECT_NE(help.out.find(diff_help.out), std::string::npos);

    const std::vector<std::string> lines = lines_of(check_help.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(check_help.out.find("text, json, junit, sarif, codequality or html"), std::string::npos);
    // Each rule's line: its id, its severity, what it finds; in the order
    // of the JUnit report's cases, which is the table's.
    document("cells.json", "cell", clean);
    // The JUnit report has a case for a rule even where the rule has no finding or needs a parts
    // library, so one clean cell is enough to get the names of the rules.
    const ToolRun junit = check({"--format", "junit", "cells.json"});
    std::vector<std::string> listed;
    for (const std::string& line : lines) {
        // Both search texts are 11 characters long, the severity padded to one width, so what
        // follows starts at the same distance whichever is found.
        const std::size_t error = line.find("  error    ");
        const std::size_t warning = line.find("  warning  ");
        // Lines of options also start with two spaces, and the dash at index 2 sets them apart. A
        // line of just two spaces is fine here, since index 2 is then the string's terminating
        // zero.
        if (line.compare(0, 2, "  ") == 0 && line[2] != '-' && (error != std::string::npos || warning != std::string::npos)) {
            const std::string id = line.substr(2, line.find(' ', 2) - 2);
            listed.push_back(id);
            // The description begins 11 characters after the match, so a length above 12 means it
            // has at least two characters and the rule is not listed bare.
            EXPECT_GT(line.size(), (error != std::string::npos ? error : warning) + 12) << line;
        }
    }
    std::vector<std::string> cases;
    for (const auto& [name, body] : junit_cases(junit.out)) {
        cases.push_back(name);
    }
    // Equal as ordered lists: a rule left out of the help, listed twice or out of its place fails
    // here.
    EXPECT_EQ(listed, cases);
    EXPECT_NE(check_help.out.find("  shared-cell-pin        warning  Pins of two symbols of one part map one pin of its top cell."), std::string::npos);
    EXPECT_NE(check_help.out.find("  duplicate-pin-name     error    "), std::string::npos);
    EXPECT_NE(diff_help.out.find("any (the default), breaking or never"), std::string::npos);
}

// The help and the version are output too: one that cannot be written
// says so, as a report does.
TEST_F(CheckTest, HelpOrVersionThatCannotBeWrittenEndsWithSeventyFourAndItsLine) {
    // Standard output now goes to a device that refuses writes, as a full disk would.
    stdout_target = full_device;
    // The first element spells out its type, which lets the others be written as plain braces.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--help"}, {"--version"}, {"diff", "--help"}, {"check", "--help"}}) {
        SCOPED_TRACE(arguments.front() + " " + arguments.back());
        const ToolRun run = audit(arguments);
        EXPECT_EQ(run.err, std::string("complib-audit: write failed: standard output") + text_end);
        // 74 is the status for a failed write. Ending with 0 would tell a script that the help or
        // version had reached its target.
        EXPECT_EQ(run.status, 74u);
    }
}

// The number comes from the build's own definition, so a new release needs no change here.
TEST_F(CheckTest, VersionIsTheProjects) {
    const ToolRun audit_version = audit({"--version"});
    EXPECT_EQ(audit_version.out, std::string("complib-audit ") + COMPLIB_VERSION + text_end);
    EXPECT_EQ(audit_version.status, 0u);
    // Given with more, it is usage.
    EXPECT_EQ(audit({"--version", "diff"}).status, 64u);
#ifdef _WIN32
    // complib-pin is tested on Windows alone, and run by its full path in the build folder.
    const ToolRun pin_version = run_program(build_dir() + "\\bin\\complib-pin.exe", {"--version"});
    EXPECT_EQ(pin_version.out, std::string("complib-pin ") + COMPLIB_VERSION + crlf);
    EXPECT_EQ(pin_version.status, 0u);
    const ToolRun pin_help = run_program(build_dir() + "\\bin\\complib-pin.exe", {"--help"});
    // Compares just the first line of the help, up to its line end; the line that lists the other
    // options is looked for separately below.
    EXPECT_EQ(pin_help.out.substr(0, pin_help.out.find(crlf)),
              "usage: complib-pin show TOOL.exe | check LIBRARY_DIR [TOOL.exe] | pin LIBRARY_DIR TOOL.exe OUT.exe");
    EXPECT_NE(pin_help.out.find("complib-pin --help | --version"), std::string::npos);
    EXPECT_EQ(pin_help.status, 0u);
    // Like --version above, --help followed by a command is wrong usage for this program.
    EXPECT_EQ(run_program(build_dir() + "\\bin\\complib-pin.exe", {"--help", "show"}).status, 64u);
#endif
}

}  // namespace
