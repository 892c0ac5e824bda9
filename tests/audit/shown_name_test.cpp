// How messages and reports show a name: UTF-8 as it is, every other byte as
// \xHH. The cases stand on each side of the bounds of the lead bytes and of
// the second bytes that follow them.
#include <gtest/gtest.h>

#include <string>

#include "audit/audit_io.h"

namespace {

struct Shown {
    const char* name;
    std::string bytes;
    std::string shown;
};

const Shown names[] = {
    {"ascii", "cells.json", "cells.json"},
    {"two_bytes", "\xC2\xA0 \xDF\xBF", "\xC2\xA0 \xDF\xBF"},
    {"overlong_two_bytes", "\xC1\xBF", "\\xC1\\xBF"},
    {"first_of_three_bytes", "\xE0\xA0\x80", "\xE0\xA0\x80"},
    {"overlong_three_bytes", "\xE0\x9F\xBF", "\\xE0\\x9F\\xBF"},
    {"last_before_the_surrogates", "\xED\x9F\xBF \xEF\xBF\xBD", "\xED\x9F\xBF \xEF\xBF\xBD"},
    {"surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"},
    {"first_of_four_bytes", "\xF0\x90\x80\x80", "\xF0\x90\x80\x80"},
    {"overlong_four_bytes", "\xF0\x8F\xBF\xBF", "\\xF0\\x8F\\xBF\\xBF"},
    {"last_plane", "\xF4\x80\x80\x80 \xF4\x8F\xBF\xBD", "\xF4\x80\x80\x80 \xF4\x8F\xBF\xBD"},
    {"past_the_last_code_point", "\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
    {"lead_past_f4", "\xF5\x80\x80\x80", "\\xF5\\x80\\x80\\x80"},
    {"stray_continuation", "\x80\xBF", "\\x80\\xBF"},
    {"cut_short", "a\xF0\x90\x80", "a\\xF0\\x90\\x80"},
    {"continued_by_ascii", "\xE6\x97\x41", "\\xE6\\x97A"},
};

class ShownNameTest : public ::testing::TestWithParam<Shown> {};

TEST_P(ShownNameTest, KeepsUtf8AndEscapesEveryOtherByte) {
    EXPECT_EQ(shown_name(GetParam().bytes), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Names, ShownNameTest, ::testing::ValuesIn(names),
                         [](const ::testing::TestParamInfo<Shown>& info) { return std::string(info.param.name); });

}  // namespace
