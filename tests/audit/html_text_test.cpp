// How the page writes the libraries' texts and the records' anchors.
#include <gtest/gtest.h>

#include <string>

#include "audit/page/html_text.h"

namespace {

// Checks the two functions that turn library text into page text and section ids, html_text() and
// record_anchor(). Each table row pairs raw bytes with the text expected for them, and the
// parameterized test runs once per row. The row's name becomes part of the test's name, so it must
// be unique and hold only letters, digits and underscores. Anchors are checked apart, by direct
// calls.
struct Escape {
    const char* name;
    std::string text;
    std::string shown;
};

const Escape escapes[] = {
    {"plain", "R0603 é", "R0603 é"},
    {"markup", "<script>&\"'", "&lt;script&gt;&amp;&quot;&#39;"},
    {"reference_kept_as_text", "&amp;", "&amp;amp;"},
    {"backslash_doubled", "a\\x41", "a\\\\x41"},
    {"control_characters", std::string("a\x00\n\t\r\x1f\x7f", 7), "a\\x00\\x0A\\x09\\x0D\\x1F\\x7F"},
    {"c1_control", "\xc2\x80\xc2\x9f\xc2\xa0", "\\u0080\\u009F\xc2\xa0"},
    {"noncharacters", "\xef\xbf\xbe\xef\xbf\xbf\xef\xb7\x90\xef\xb7\xaf\xef\xb7\xb0",
     "\\uFFFE\\uFFFF\\uFDD0\\uFDEF\xef\xb7\xb0"},
    {"noncharacter_of_a_plane", "\xf0\x9f\xbf\xbe\xf0\x9f\x98\x80", "\\u1FFFE\xf0\x9f\x98\x80"},
    {"not_utf8", "\xff\xc3(\xe2\x82", "\\xFF\\xC3(\\xE2\\x82"},
    {"overlong_and_surrogate", "\xc0\xaf\xed\xa0\x80", "\\xC0\\xAF\\xED\\xA0\\x80"},
    {"cut_short", "a\xf0\x9f\x98", "a\\xF0\\x9F\\x98"},
    {"past_the_last_code_point", "\xf4\x90\x80\x80\xf4\x8f\xbf\xbd", "\\xF4\\x90\\x80\\x80\xf4\x8f\xbf\xbd"},
};

class HtmlTextTest : public ::testing::TestWithParam<Escape> {};

TEST_P(HtmlTextTest, ShowsTheTextAndNoMarkup) {
    EXPECT_EQ(html_text(GetParam().text), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Texts, HtmlTextTest, ::testing::ValuesIn(escapes),
                         [](const ::testing::TestParamInfo<Escape>& info) { return std::string(info.param.name); });

// Underscore and tilde are themselves escaped, as _5F and _7E, so a name cannot imitate an escape
// or the suffix of a later section: a first record named A~2 gives cell-A_7E2, while the second
// record named A gives cell-A~2.
TEST(RecordAnchor, KeepsLettersDigitsDashAndDotAndCountsLaterSections) {
    EXPECT_EQ(record_anchor("cell", "R0603-x.y", 1), "cell-R0603-x.y");
    EXPECT_EQ(record_anchor("part", "a b_~\xc3\xa9", 1), "part-a_20b_5F_7E_C3_A9");
    EXPECT_EQ(record_anchor("cell", "", 1), "cell-");
    EXPECT_EQ(record_anchor("cell", "A", 2), "cell-A~2");
    EXPECT_EQ(record_anchor("cell", "Zz09", 12), "cell-Zz09~12");
}

}  // namespace
