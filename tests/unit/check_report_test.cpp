// The check's report: fingerprints, the baseline read back from a JSON
// report, what the baseline reader refuses, and the texts the audit's
// reports write of names.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "audit/check/artifact.h"
#include "audit/check/baseline.h"
#include "audit/check/formats.h"
#include "document/document.h"
#include "document/json_string.h"

namespace {

// Each case puts the bytes escaped at a text's start, middle and end.
TEST(ReportTexts, EscapeOnlyTheQuoteTheBackslashAndTheControls) {
    // The row with a zero byte gives its length of 3, because a string made from the bare literal
    // would end at that byte. DEL and bytes above 0x7F pass through unescaped.
    const struct {
        std::string text;
        std::string quoted;
    } cases[] = {
        {"", R"("")"},
        {"R0603", R"("R0603")"},
        {"\"a\\b\"", R"("\"a\\b\"")"},
        {std::string("\0x\x1f", 3), R"("\u0000x\u001f")"},
        {"a\tb\r\n", R"("a\u0009b\u000d\u000a")"},
        {"\xC3\xA9 \x7F\"", "\"\xC3\xA9 \x7F\\\"\""},
    };
    for (const auto& text_case : cases) {
        SCOPED_TRACE(text_case.quoted);
        // Starting from a bracket shows that the function appends and keeps what the string
        // already held.
        std::string quoted = "[";
        append_json_string(quoted, text_case.text);
        EXPECT_EQ(quoted, "[" + text_case.quoted);
    }
}

// Every byte a URI reference cannot hold as it is percent-encoded, and an
// absolute Windows path, in any of its forms, a file URI.
TEST(ReportTexts, AnArtifactIsAUriReferenceAndAPathWithForwardSlashes) {
    const struct {
        std::string path;
        std::string uri;
        std::string slashed;
    } cases[] = {
        {"cells.json", "cells.json", "cells.json"},
        {"libs\\cells.db", "libs/cells.db", "libs/cells.db"},
        {".\\my libs\\100%.db", "./my%20libs/100%25.db", "./my libs/100%.db"},
        {"a-b_c.~d/e#f?g:h", "a-b_c.~d/e%23f%3Fg%3Ah", "a-b_c.~d/e#f?g:h"},
        {"\xC3\xA9\x7F\x01.db", "%C3%A9%7F%01.db", "\xC3\xA9\x7F\x01.db"},
        {"C:\\libs\\cells.db", "file:///C:/libs/cells.db", "C:/libs/cells.db"},
        {"d:/libs/[1].db", "file:///d:/libs/%5B1%5D.db", "d:/libs/[1].db"},
        {"Z:\\a", "file:///Z:/a", "Z:/a"},
        {"C:\\", "file:///C:/", "C:/"},
        {"C:", "C%3A", "C:"},
        {"\\\\", "//", "//"},
        {"z:/a", "file:///z:/a", "z:/a"},
        {"a:/x", "file:///a:/x", "a:/x"},
        {"@:/x", "%40%3A/x", "@:/x"},
        {"[:/x", "%5B%3A/x", "[:/x"},
        {"`:/x", "%60%3A/x", "`:/x"},
        {"{:/x", "%7B%3A/x", "{:/x"},
        {"C:cells.db", "C%3Acells.db", "C:cells.db"},
        {"\\\\server\\share\\cells.db", "file://server/share/cells.db", "//server/share/cells.db"},
        {"\\\\?\\C:\\libs\\cells.db", "file:///C:/libs/cells.db", "//?/C:/libs/cells.db"},
        {"\\\\?\\UNC\\server\\share\\x", "file://server/share/x", "//?/UNC/server/share/x"},
        {"/libs/cells.db", "file:///libs/cells.db", "/libs/cells.db"},
        {"/my libs/\xE9.db", "file:///my%20libs/%E9.db", "/my libs/\xE9.db"},
        {"/", "file:///", "/"},
    };
    for (const auto& artifact : cases) {
        SCOPED_TRACE(artifact.path);
        EXPECT_EQ(artifact_uri(artifact.path), artifact.uri);
        EXPECT_EQ(forward_slashes(artifact.path), artifact.slashed);
    }
}

// Code Quality's path is UTF-8 whatever the bytes of the name.
TEST(ReportTexts, AnArtifactsQualityPathIsUtf8) {
    // The pair C3 A9 is valid UTF-8 and stays. E9 needs continuation bytes and gets C3, which in
    // turn is followed by a dot, so both are spelled out as \xE9 and \xC3. Those backslashes are
    // kept, while the path's own become slashes.
    EXPECT_EQ(quality_path("libs\\caf\xC3\xA9 \xE9\xC3.db"), "libs/caf\xC3\xA9 \\xE9\\xC3.db");
    EXPECT_EQ(quality_path("C:\\x\\\xFF"), "C:/x/\\xFF");
}

// Made again for each artifact that is not the last one's, the first one
// empty too.
TEST(ReportTexts, AnArtifactsJsonIsOfTheArtifactGiven) {
    ArtifactJson json(forward_slashes);
    // An empty artifact comes first because a stored text that merely starts out empty would be
    // returned for it in place of the two quotes. The repeated row must give the same answer as
    // the one before it.
    for (const auto& [artifact, expected] :
         {std::pair<std::string, std::string>{"", "\"\""}, {"a\\b", "\"a/b\""}, {"a\\b", "\"a/b\""},
          {"", "\"\""}, {"c", "\"c\""}}) {
        EXPECT_EQ(json.of(artifact), expected) << artifact;
    }
}

// The path holds quotes of its own, as in pin "A". In a JSON report they are escaped, which is why
// callers of prints_of search for the path with backslashes in it.
Finding pin_finding(const char* record, const char* message, const char* pin = "A") {
    return {Rule::duplicate_pin_name, Source::cells, record, std::string("pin \"") + pin + "\"", message};
}

// The path is empty, which is also what prints_of looks for by default.
Finding unused(const char* cell) {
    return {Rule::unused_cell, Source::cells, cell, "", "unused"};
}

// A record's name and findings, or findings of no one record (no name).
using Batch = std::pair<std::optional<std::string>, Findings>;

// The JSON report of these batches of findings, held against `baseline`.
std::string json_report(const std::vector<Batch>& batches, const Fingerprints& baseline = {},
                        Summary* summary = nullptr, std::uint64_t key_seed = 0) {
    // Joins the pieces the format writes into one string. The sink is declared before the format
    // and the report, so it outlives both.
    struct TextSink : ReportSink {
        std::string text;
        void write(std::string_view piece) override { text += piece; }
    } sink;
    const auto format = make_format(FormatKind::json, sink);
    ReportSetting setting;
    setting.cells_file = "cells.json";
    setting.parts_file = "parts.json";
    setting.key_seed = key_seed;
    Report report(*format, baseline, setting);
    // Holds what is known of each name's findings for the whole report, so that a later record of
    // a name goes on from the counts of the earlier ones.
    std::map<std::string, NameFindings> names;
    // Each batch is copied, so the caller's batches stay as they are and can be reported again, as
    // the seed test does.
    for (auto [name, found] : batches) {
        if (!name) {
            report.add(found);
            continue;
        }
        // This has to be asked before the map is indexed below: indexing inserts the name, and no
        // record would then seem the first of its name.
        const bool first = names.count(*name) == 0;
        report.add(found, names[*name], first);
    }
    // The text is complete only once the report is finished. The summary is copied out because the
    // report ends with this function.
    const Summary& done = report.finish();
    if (summary) {
        *summary = done;
    }
    return sink.text;
}

// The fingerprint of each finding of a JSON report that names `record`,
// `path`, in the report's order.
std::vector<std::string> prints_of(const std::string& report, const std::string& path = "") {
    // Finds each fingerprint, goes back to the start of its line and keeps it if the wanted path
    // stands between the two. This relies on the report giving each finding its own line with the
    // path ahead of the fingerprint. A path that is missing, or found only in a later finding,
    // gives a position not below the fingerprint's and is passed over.
    std::vector<std::string> found;
    const std::string key = "\"fingerprint\":\"";
    for (std::size_t at = report.find(key); at != std::string::npos; at = report.find(key, at + 1)) {
        const std::size_t line = report.rfind('\n', at);
        if (report.find("\"path\":\"" + path + "\"", line) < at) {
            found.push_back(report.substr(at + key.size(), fingerprint_digits));
        }
    }
    return found;
}

// Read from a file named after the test: the tests run side by side, in
// one folder.
Fingerprints read_text(const std::string& text) {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    const std::string path_text = "check_report_test_" + name + ".json";
    const char* const path = path_text.c_str();
    // Binary mode keeps the bytes as given, with no newline translation, so the offsets in
    // refusals match those in the test's text.
    std::FILE* file = std::fopen(path, "w+b");
    if (!file) {
        throw std::runtime_error("cannot write the baseline file");
    }
    std::fwrite(text.data(), 1, text.size(), file);
    std::rewind(file);
    try {
        // The reader gets this name for its messages, so the expected refusals do not depend on
        // the scratch file's name.
        Fingerprints read = read_baseline(file, "base.json");
        std::fclose(file);
        std::remove(path);
        return read;
    } catch (...) {
        // The file is closed before it is removed, since Windows does not delete an open one.
        // Rethrowing keeps the exception's type, which the refusal test catches.
        std::fclose(file);
        std::remove(path);
        throw;
    }
}

TEST(CheckReport, FingerprintsTellApartDocumentsRecordsPathsAndOccurrencesButNotMessages) {
    const Finding first = pin_finding("C1", "one message");
    Finding in_parts = first;
    in_parts.source = Source::parts;
    EXPECT_EQ(fingerprint(first, 0), fingerprint(pin_finding("C1", "another message"), 0));
    // The second argument is the finding's occurrence number, counted from 0 among findings alike
    // in rule, source, record and path.
    EXPECT_NE(fingerprint(first, 0), fingerprint(first, 1));
    EXPECT_NE(fingerprint(first, 0), fingerprint(in_parts, 0));
    EXPECT_NE(fingerprint(first, 0), fingerprint(pin_finding("C2", "one message"), 0));
    EXPECT_NE(fingerprint(first, 0), fingerprint(pin_finding("C1", "one message", "B"), 0));
}

// Findings of one rule, record name and path are numbered across the
// document; the others keep their fingerprints whatever comes before them.
TEST(CheckReport, FingerprintsDoNotMoveWithTheFindingsAroundThem) {
    const Finding no_pins{Rule::cell_without_pins, Source::cells, "X", "", "no pins"};
    const Batch pins_named_twice{"X", {pin_finding("X", "m")}};
    const Batch without_pins{"X", {no_pins}};
    const Batch clean{"X", {}};
    // Each pair holds the same findings in two orders. Two records named X that both lack pins
    // take occurrences 0 and 1, whichever order the batches come in.
    const std::pair<std::vector<Batch>, std::vector<Batch>> same_prints[] = {
        // Unused cells, one batch, in another order.
        {{{std::nullopt, {unused("U1"), unused("U2"), unused("U3")}}},
         {{std::nullopt, {unused("U3"), unused("U1"), unused("U2")}}}},
        // Two records of one name, swapped.
        {{without_pins, pins_named_twice}, {pins_named_twice, without_pins}},
        // Records of one name with the same finding, and one without.
        {{without_pins, clean, without_pins}, {clean, without_pins, without_pins}},
        {{without_pins, without_pins, pins_named_twice}, {pins_named_twice, without_pins, without_pins}},
    };
    for (const auto& [before, after] : same_prints) {
        std::vector<std::string> before_prints = prints_of(json_report(before));
        std::vector<std::string> after_prints = prints_of(json_report(after));
        // Two empty lists would compare equal and prove nothing.
        ASSERT_FALSE(before_prints.empty());
        // The report lists findings in the order they were added, so only the sorted sets can be
        // compared; sorting also puts equal fingerprints side by side for the duplicate check.
        std::sort(before_prints.begin(), before_prints.end());
        std::sort(after_prints.begin(), after_prints.end());
        EXPECT_EQ(before_prints, after_prints);
        EXPECT_EQ(std::adjacent_find(before_prints.begin(), before_prints.end()), before_prints.end());
    }

    // A record that gains an earlier finding of the rule, at another path.
    const std::string old_report = json_report({{"C1", {pin_finding("C1", "m", "A")}}});
    const std::string new_report =
        json_report({{"C1", {pin_finding("C1", "m", "B"), pin_finding("C1", "m", "A")}}});
    ASSERT_EQ(prints_of(old_report, "pin \\\"A\\\"").size(), 1u);
    // The new finding at pin "B" comes first, yet pin "A" remains occurrence 0, because each path
    // is counted on its own.
    EXPECT_EQ(prints_of(new_report, "pin \\\"A\\\""), prints_of(old_report, "pin \\\"A\\\""));
    EXPECT_NE(prints_of(new_report, "pin \\\"B\\\""), prints_of(old_report, "pin \\\"A\\\""));
}

// The run's seed counts equal findings and never shows in a fingerprint:
// one record and a later one of its name, with few and with many findings.
TEST(CheckReport, TheRunsSeedLeavesEveryFingerprintAsItIs) {
    Findings many;
    // Even numbers give pin "A" and odd ones pin "B", so this one record has 20 equal findings of
    // each.
    for (int pin = 0; pin < 40; ++pin) {
        many.push_back(pin_finding("X", "m", pin % 2 == 0 ? "A" : "B"));
    }
    const std::vector<Batch> batches = {{"X", {pin_finding("X", "m"), pin_finding("X", "m")}},
                                        {"X", many},
                                        {"X", {pin_finding("X", "m")}},
                                        {std::nullopt, {unused("U1"), unused("U2")}}};
    const std::string unseeded = json_report(batches);
    // The whole texts are compared, so the seed may not change the order of findings or the
    // summary either.
    EXPECT_EQ(json_report(batches, {}, nullptr, 0x9e3779b97f4a7c15u), unseeded);
    EXPECT_EQ(json_report(batches, {}, nullptr, 1), unseeded);
    std::vector<std::string> prints = prints_of(unseeded, "pin \\\"A\\\"");
    const std::vector<std::string> at_b = prints_of(unseeded, "pin \\\"B\\\"");
    prints.insert(prints.end(), at_b.begin(), at_b.end());
    std::sort(prints.begin(), prints.end());
    // Pin "A" has 2 + 20 + 1 = 23 findings and pin "B" has 20. The two unused cells have an empty
    // path and are not among them.
    EXPECT_EQ(prints.size(), 43u);
    EXPECT_EQ(std::adjacent_find(prints.begin(), prints.end()), prints.end());
}

// A later record of a name is numbered after the first one's findings,
// however many the first has and in whatever order they came.
TEST(CheckReport, ALaterRecordOfANameCountsTheFirstOnesFindings) {
    Findings first;
    // Runs from P39 down to P0, so the findings come in neither the order of their numbers nor
    // that of their names.
    for (int pin = 40; pin-- > 0;) {
        first.push_back(pin_finding("X", "m", ("P" + std::to_string(pin)).c_str()));
    }
    // Takes the pins at both ends of the first record's findings and two between.
    for (const int pin : {0, 7, 23, 39}) {
        SCOPED_TRACE(pin);
        const std::string name = "P" + std::to_string(pin);
        const Finding again = pin_finding("X", "m", name.c_str());
        const std::string report = json_report({{"X", first}, {"X", {again}}});
        // The first record's finding must be occurrence 0 and the later record's occurrence 1. The
        // array has room for the digits alone and no terminator, so its length is passed along
        // when it becomes a string below.
        const std::array<char, fingerprint_digits> expected[] = {fingerprint_text(fingerprint(again, 0)),
                                                                 fingerprint_text(fingerprint(again, 1))};
        EXPECT_EQ(prints_of(report, "pin \\\"" + name + "\\\""),
                  (std::vector<std::string>{std::string(expected[0].data(), fingerprint_digits),
                                            std::string(expected[1].data(), fingerprint_digits)}));
    }
}

TEST(CheckReport, ABaselineReadFromAReportSuppressesExactlyItsFindings) {
    const std::string old_report = json_report({{"C1", {pin_finding("C1", "m"), pin_finding("C1", "m")}}});
    const Fingerprints baseline = read_text(old_report);
    // The two findings are equal but are occurrences 0 and 1, so they leave two fingerprints.
    EXPECT_EQ(baseline.size(), 2u);

    Summary summary;
    // Four equal findings over two records of one name are occurrences 0 to 3. The baseline holds
    // 0 and 1, which are suppressed; 2 and 3 remain as errors, so a baseline does not hide further
    // copies of a finding it knows.
    json_report({{"C1", {pin_finding("C1", "m"), pin_finding("C1", "m"), pin_finding("C1", "m")}},
                 {"C1", {pin_finding("C1", "m")}}},
                baseline, &summary);
    EXPECT_EQ(summary.suppressed, 2u);
    EXPECT_EQ(summary.errors, 2u);
    EXPECT_EQ(summary.rules[static_cast<std::size_t>(Rule::duplicate_pin_name)].suppressed, 2u);
}

// Whatever the report holds beside its fingerprints: texts and findings
// past any limit of the documents.
TEST(CheckReport, EveryReportIsABaseline) {
    // The length is one more than 2 to the 20th, 1048576.
    const std::string long_name(1048577, 'n');
    Finding long_finding = pin_finding("C1", "m");
    long_finding.record = long_name;
    long_finding.message = "cell \"" + long_name + "\" has 2 pins named \"A\": pins 1, 2";
    const std::string long_report = json_report({{long_name, {long_finding}}});
    // The name stands both in the record and in the message, so the report is longer than two
    // copies of it. This shows that neither was cut short.
    ASSERT_GT(long_report.size(), 2 * long_name.size());
    const Fingerprints long_read = read_text(long_report);
    EXPECT_EQ(long_read.size(), 1u);
    EXPECT_TRUE(long_read.contains(fingerprint(long_finding, 0)));

    // More findings than a document has records.
    std::string many = R"({"report":"complib-audit check","fingerprints":"complib-audit-3","findings":[)";
    const std::size_t count = 1048577;
    // An entry takes at most 35 bytes: a comma, 16 up to the opening quote of the digits, 16
    // digits and 2 to close. The spare byte of each leaves room for the head and the tail.
    many.reserve(count * 36);
    for (std::size_t at = 0; at < count; ++at) {
        // Multiplying by an odd number modulo 2 to the 64th never maps two values to one, so the
        // fingerprints are all different. The size can therefore equal the count, and the product
        // for the count itself must be absent.
        const std::array<char, fingerprint_digits> text = fingerprint_text(at * 0x9E3779B97F4A7C15u);
        many += at == 0 ? "{\"fingerprint\":\"" : ",{\"fingerprint\":\"";
        many.append(text.data(), text.size());
        many += "\"}";
    }
    many += "]}";
    const Fingerprints many_read = read_text(many);
    EXPECT_EQ(many_read.size(), count);
    EXPECT_TRUE(many_read.contains((count - 1) * 0x9E3779B97F4A7C15u));
    EXPECT_FALSE(many_read.contains(count * 0x9E3779B97F4A7C15u));
}

// Characters and escapes that a chunk's end cuts, at the reader's 64 KiB,
// in a text it skips, and a fingerprint that the chunk's end cuts.
TEST(CheckReport, ABaselineIsReadAcrossItsChunks) {
    const std::string head = R"({"report":"complib-audit check","fingerprints":"complib-audit-3","findings":[{"message":")";
    const std::string cut_texts[] = {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\\u00e9", "\\ud83d\\ude00", "\\\""};
    for (const std::string& cut : cut_texts) {
        for (std::size_t inside = 0; inside <= cut.size(); ++inside) {
            SCOPED_TRACE(cut + " " + std::to_string(inside));
            // Fills up so that the first 65536 bytes end after this many bytes of the cut text.
            // With the two bytes of C3 A9 and a value of 1, C3 ends one chunk and A9 begins the
            // next; 0 and the full length put the boundary just before and just after. The 70000
            // bytes that follow carry the skipped text over the next boundary as well.
            const std::size_t before = 65536 - head.size() - inside;
            const std::string text = head + std::string(before, 'x') + cut + std::string(70000, 'y') +
                                     R"(","fingerprint":"000000000000002a"}]})";
            const Fingerprints read = read_text(text);
            EXPECT_EQ(read.size(), 1u);
            EXPECT_TRUE(read.contains(0x2a));
        }
    }
    const std::string print_key = R"(","fingerprint":")";
    // The filler places the fingerprint's first digit 8 bytes before the chunk's end, so eight
    // zeros lie in one chunk and eight f digits in the next. Losing or swapping a half would
    // change the value.
    const std::string cut_print_text = head + std::string(65536 - 8 - head.size() - print_key.size(), 'x') +
                                       print_key + R"(00000000ffffffff"}]})";
    // Confirms the layout, since a wrong sum above would leave the fingerprint uncut and the test
    // would still pass.
    ASSERT_EQ(cut_print_text.substr(65536 - 8, 8), "00000000");
    const Fingerprints cut_print = read_text(cut_print_text);
    EXPECT_TRUE(cut_print.contains(0xffffffffu));
}

// The offset is where the fault becomes certain. Missing findings show only when the object
// closes, hence byte 65, the length of that text. A wrong report kind shows at its closing quote,
// byte 29, and an invalid byte at its own place, byte 51.
TEST(CheckReport, ABaselineThatIsNoReportIsRefusedWithItsOffset) {
    const std::string fingerprint_of_16 = R"("fingerprint":"0123456789abcdef")";
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"", "base.json: not a JSON report at byte 0"},
        {"{\"report\":\"complib-audit check\",\"findings\":[", "base.json: not a JSON report at byte 44"},
        {R"({"report":"complib-audit check","fingerprints":"complib-audit-3"})",
         "base.json: not a complib-audit check report at byte 65"},
        {R"({"report":"complib-audit check","fingerprints":"complib-audit-3","findings":{}})",
         "base.json: not a complib-audit check report at byte 79"},
        {R"({"report":"complib-audit check","fingerprints":"complib-audit-3","findings":[]} x)",
         "base.json: data after the report at byte 80"},
        {"[]", "base.json: not a complib-audit check report at byte 0"},
        {R"({"report":"complib-audit diff","findings":[]})", "base.json: not a complib-audit check report at byte 29"},
        {R"({"findings":[]})", "base.json: not a complib-audit check report at byte 15"},
        {R"({"report":"complib-audit check","findings":[7]})", "base.json: not a complib-audit check report at byte 45"},
        {R"({"report":"complib-audit check","findings":[{"fingerprint":"0123456789ABCDEF"}]})",
         "base.json: a fingerprint that is not 16 lowercase hexadecimal digits at byte 76"},
        {"{\"report\":\"complib-audit check\",\"findings\":[],\"x\":\"\xff\"}", "base.json: not a JSON report at byte 51"},
    };
    for (const Case& each : cases) {
        try {
            read_text(each.text);
            // Reached only when nothing was thrown. It records the failure without leaving the
            // loop, so the remaining cases still run.
            ADD_FAILURE() << "accepted " << each.text;
        } catch (const DocumentError& error) {
            EXPECT_EQ(std::string(error.what()), each.error) << each.text;
        }
    }
    // Only a fingerprint standing directly in an entry of the outermost findings counts. Those in
    // the summary, at the top level and nested under another member are skipped, even where their
    // values would be refused in an entry. The members that identify the report may come after the
    // findings.
    const Fingerprints read = read_text(
        R"({"summary":{"findings":[{"fingerprint":7}]},"fingerprint":"00000000000000ff","report":"complib-audit check",)"
        R"("findings":[{)" + fingerprint_of_16 + R"(,"more":[{"fingerprint":"x"}]}],"fingerprints":"complib-audit-3"})");
    EXPECT_EQ(read.size(), 1u);
    EXPECT_TRUE(read.contains(0x0123456789abcdefu));
    // A report with no findings is a valid, empty baseline, and white space may follow it, unlike
    // the stray x refused above.
    EXPECT_EQ(read_text(R"({"report":"complib-audit check","fingerprints":"complib-audit-3","findings":[]})"
                        " \t\r\n")
                  .size(),
              0u);
}

}  // namespace
