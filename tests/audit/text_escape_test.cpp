// How each writer for a person shows a text's format characters (the
// bidirectional controls and the like) against its other characters: the
// check's text report, the page, the JSON strings of the diff's reports
// and of every JSON report, and the names of files in messages.
#include <gtest/gtest.h>

#include <string>

#include "audit/audit_io.h"
#include "audit/check/formats.h"
#include "audit/page/html_text.h"
#include "document/json_string.h"

namespace {

struct Shown {
    const char* name;
    std::string text;
    std::string check_text;  // a file's name in the text report, and in a message as shown_name() writes it
    std::string page;
    std::string json;  // without its quotes
};

const Shown shown[] = {
    {"right_to_left_override", "ab\u202Edc", "ab\\u202Edc", "ab\\u202Edc", "ab\\u202edc"},
    {"embeddings_and_isolates", "\u202A\u202B\u202C\u202D\u2066\u2067\u2068\u2069",
     "\\u202A\\u202B\\u202C\\u202D\\u2066\\u2067\\u2068\\u2069",
     "\\u202A\\u202B\\u202C\\u202D\\u2066\\u2067\\u2068\\u2069",
     "\\u202a\\u202b\\u202c\\u202d\\u2066\\u2067\\u2068\\u2069"},
    {"marks_and_zero_widths", "a\u200Bb\u200Ec\u200Fd\u2060\uFEFF", "a\\u200Bb\\u200Ec\\u200Fd\\u2060\\uFEFF",
     "a\\u200Bb\\u200Ec\\u200Fd\\u2060\\uFEFF", "a\\u200bb\\u200ec\\u200fd\\u2060\\ufeff"},
    {"line_and_paragraph_separators", "1\u20282\u20293", "1\\u20282\\u20293", "1\\u20282\\u20293",
     "1\\u20282\\u20293"},
    {"the_lowest_the_soft_hyphen", "\u00AC\u00AD\u00AE", "\u00AC\\u00AD\u00AE", "\u00AC\\u00AD\u00AE",
     "\u00AC\\u00ad\u00AE"},
    {"arabic_and_syriac_marks", "\u0600\u0605\u0606\u061C\u06DD\u070F\u0890\u0891\u0892\u08E2",
     "\\u0600\\u0605\u0606\\u061C\\u06DD\\u070F\\u0890\\u0891\u0892\\u08E2",
     "\\u0600\\u0605\u0606\\u061C\\u06DD\\u070F\\u0890\\u0891\u0892\\u08E2",
     "\\u0600\\u0605\u0606\\u061c\\u06dd\\u070f\\u0890\\u0891\u0892\\u08e2"},
    {"neighbours_that_show_themselves", "\u200A\u2010\u2027\u202F\u205F\u2065\u2070\uFEFE\uFFF8\uFFFC",
     "\u200A\u2010\u2027\u202F\u205F\u2065\u2070\uFEFE\uFFF8\uFFFC",
     "\u200A\u2010\u2027\u202F\u205F\u2065\u2070\uFEFE\uFFF8\uFFFC",
     "\u200A\u2010\u2027\u202F\u205F\u2065\u2070\uFEFE\uFFF8\uFFFC"},
    {"mongolian_and_annotation", "\u180E\uFFF9\uFFFB", "\\u180E\\uFFF9\\uFFFB", "\\u180E\\uFFF9\\uFFFB",
     "\\u180e\\ufff9\\ufffb"},
    // Past U+FFFF: a JSON string writes the pair of surrogates.
    {"tags_and_other_planes", "\U000E0001\U000E0020\U000E007F\U000E0080\U000110BD\U00013430\U0001343F\U00013440"
                              "\U0001BCA3\U0001D173\U0001D17A\U0001D17B",
     "\\uE0001\\uE0020\\uE007F\U000E0080\\u110BD\\u13430\\u1343F\U00013440\\u1BCA3\\u1D173\\u1D17A\U0001D17B",
     "\\uE0001\\uE0020\\uE007F\U000E0080\\u110BD\\u13430\\u1343F\U00013440\\u1BCA3\\u1D173\\u1D17A\U0001D17B",
     "\\udb40\\udc01\\udb40\\udc20\\udb40\\udc7f\U000E0080\\ud804\\udcbd\\ud80d\\udc30\\ud80d\\udc3f\U00013440"
     "\\ud82f\\udca3\\ud834\\udd73\\ud834\\udd7a\U0001D17B"},
    // Bytes that only look like one are not one.
    {"overlong_and_cut_short", "\xE0\x82\xAD\xC1\xAD|\xE2\x80", "\xE0\x82\xAD\xC1\xAD|\xE2\x80",
     "\\xE0\\x82\\xAD\\xC1\\xAD|\\xE2\\x80", "\xE0\x82\xAD\xC1\xAD|\xE2\x80"},
    {"with_a_backslash_and_a_control", "\\\u202E\n", "\\\\\\u202E\\x0A", "\\\\\\u202E\\x0A",
     "\\\\\\u202e\\u000a"},
};

class TextEscape : public ::testing::TestWithParam<Shown> {};

TEST_P(TextEscape, EachWriterShowsTheFormatCharacters) {
    const Shown& text = GetParam();
    // The text report's line shows the file's name by the text form, the
    // record's as the messages spell names, by the JSON form.
    const Finding finding{Rule::duplicate_record_name, Source::cells, text.text, "", "m"};
    const ReportedFinding reported{finding, text.text, text.text, "", FindingState::fresh, nullptr, true};
    const RuleInfo& rule = rule_info(finding.rule);
    EXPECT_EQ(finding_line(reported), text.check_text + ": " + text.json + ": " +
                                          std::string(severity_name(rule.severity)) + ": m [" + std::string(rule.id) + "]");
    EXPECT_EQ(html_text(text.text), text.page);
    EXPECT_EQ(json_string(text.text), "\"" + text.json + "\"");
}

INSTANTIATE_TEST_SUITE_P(Texts, TextEscape, ::testing::ValuesIn(shown),
                         [](const ::testing::TestParamInfo<Shown>& info) { return std::string(info.param.name); });

// A file's name: a byte that is no UTF-8 as \xHH, a format character as the
// text report writes it, the rest as given.
TEST(ShownName, EscapesWhatIsNoCharacterAndTheFormatCharacters) {
    EXPECT_EQ(shown_name("cells\u202Enosj.json"), "cells\\u202Enosj.json");
    EXPECT_EQ(shown_name("a\xff\u2028\U000E0041\u00E9.json"), "a\\xFF\\u2028\\uE0041\u00E9.json");
    EXPECT_EQ(shown_name("\xE0\x82\xAD\u00AD"), "\\xE0\\x82\\xAD\\u00AD");
}

}  // namespace
