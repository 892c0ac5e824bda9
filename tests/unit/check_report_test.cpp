// The check's report: fingerprints, the baseline read back from a JSON
// report, what the baseline reader refuses, and the texts the audit's
// reports write of names.
#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "audit/check/baseline.h"
#include "audit/check/formats.h"
#include "document/document.h"
#include "document/json_string.h"

namespace {

// Each case puts the bytes escaped at a text's start, middle and end.
TEST(ReportTexts, EscapeOnlyTheQuoteTheBackslashAndTheControls) {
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
        std::string quoted = "[";
        append_json_string(quoted, text_case.text);
        EXPECT_EQ(quoted, "[" + text_case.quoted);
    }
}

Finding pin_finding(const char* record, const char* message) {
    return {Rule::duplicate_pin_name, Source::cells, record, "pin \"A\"", message};
}

// The JSON report of these batches of findings (each with its count of
// earlier records of the same name), held against `baseline`.
std::string json_report(const std::vector<std::pair<Findings, std::uint32_t>>& batches,
                        const Fingerprints& baseline, Summary* summary = nullptr) {
    struct TextSink : ReportSink {
        std::string text;
        void write(std::string_view piece) override { text += piece; }
    } sink;
    const auto format = make_format(FormatKind::json, sink);
    ReportSetting setting;
    setting.cells_file = "cells.json";
    Report report(*format, baseline, setting);
    for (auto [found, seen_before] : batches) {
        report.add(found, seen_before);
    }
    const Summary& done = report.finish();
    if (summary) {
        *summary = done;
    }
    return sink.text;
}

// Read from a file named after the test: the tests run side by side, in
// one folder.
Fingerprints read_text(const std::string& text) {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    const std::string path_text = "check_report_test_" + name + ".json";
    const char* const path = path_text.c_str();
    std::FILE* file = std::fopen(path, "w+b");
    if (!file) {
        throw std::runtime_error("cannot write the baseline file");
    }
    std::fwrite(text.data(), 1, text.size(), file);
    std::rewind(file);
    try {
        Fingerprints read = read_baseline(file, "base.json");
        std::fclose(file);
        std::remove(path);
        return read;
    } catch (...) {
        std::fclose(file);
        std::remove(path);
        throw;
    }
}

TEST(CheckReport, FingerprintsTellApartOccurrencesButNotMessages) {
    const Finding first = pin_finding("C1", "one message");
    EXPECT_EQ(fingerprint(first, 0, 0), fingerprint(pin_finding("C1", "another message"), 0, 0));
    EXPECT_NE(fingerprint(first, 0, 0), fingerprint(first, 0, 1));
    EXPECT_NE(fingerprint(first, 0, 0), fingerprint(first, 1, 0));
    EXPECT_NE(fingerprint(first, 0, 0), fingerprint(pin_finding("C2", "one message"), 0, 0));
    EXPECT_NE(fingerprint(first, 1, 0), fingerprint(first, 0, 1));
}

TEST(CheckReport, ABaselineReadFromAReportSuppressesExactlyItsFindings) {
    const std::string old_report = json_report({{{pin_finding("C1", "m"), pin_finding("C1", "m")}, 0}}, {});
    const Fingerprints baseline = read_text(old_report);
    EXPECT_EQ(baseline.size(), 2u);

    Summary summary;
    json_report({{{pin_finding("C1", "m"), pin_finding("C1", "m"), pin_finding("C1", "m")}, 0},
                 {{pin_finding("C1", "m")}, 1}},
                baseline, &summary);
    EXPECT_EQ(summary.suppressed, 2u);
    EXPECT_EQ(summary.errors, 2u);
    EXPECT_EQ(summary.rules[static_cast<std::size_t>(Rule::duplicate_pin_name)].suppressed, 2u);
}

TEST(CheckReport, ABaselineThatIsNoReportIsRefusedWithItsOffset) {
    const std::string fingerprint_of_16 = R"("fingerprint":"0123456789abcdef")";
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"", "base.json: not a JSON report at byte 0"},
        {"{\"report\":\"complib-audit check\",\"findings\":[", "base.json: not a JSON report at byte 44"},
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
            ADD_FAILURE() << "accepted " << each.text;
        } catch (const DocumentError& error) {
            EXPECT_EQ(std::string(error.what()), each.error) << each.text;
        }
    }
    EXPECT_EQ(read_text(R"({"summary":{"findings":[{"fingerprint":7}]},"report":"complib-audit check","findings":[{)" +
                        fingerprint_of_16 + R"(,"more":[{"fingerprint":"x"}]}]})")
                  .count(0x0123456789abcdefu),
              1u);
}

}  // namespace
