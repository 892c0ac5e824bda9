// The split of the wide command line, which must find the same arguments the
// C runtime finds in the ANSI one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "system/command_line.h"

namespace {

struct Split {
    const wchar_t* line;
    std::vector<std::wstring> arguments;
};

class SplitCommandLine : public ::testing::TestWithParam<Split> {};

TEST_P(SplitCommandLine, FindsTheArgumentsTheRuntimeFinds) {
    EXPECT_EQ(split_command_line(GetParam().line), GetParam().arguments);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, SplitCommandLine,
    ::testing::Values(
        Split{L"tool.exe", {L"tool.exe"}},
        Split{L"tool.exe  cell \t a\tb ", {L"tool.exe", L"cell", L"a", L"b"}},
        // The program name takes no escapes: its backslash before a quote stays.
        Split{L"\"C:\\my tools\\\"x y", {L"C:\\my tools\\x", L"y"}},
        Split{L"t \"lib dir\" \"\"", {L"t", L"lib dir", L""}},
        Split{L"t a\"b c\"d", {L"t", L"ab cd"}},
        Split{L"t \"lib dir\\\" x", {L"t", L"lib dir\" x"}},
        Split{L"t a\\\\\"b c\"", {L"t", L"a\\b c"}},
        Split{L"t a\\\\\\\"b", {L"t", L"a\\\"b"}},
        Split{L"t C:\\libs\\ D:", {L"t", L"C:\\libs\\", L"D:"}},
        Split{L"t \"say \"\"hi\"\"\"", {L"t", L"say \"hi\""}},
        Split{L"t \\\\server\\share\\", {L"t", L"\\\\server\\share\\"}}));

}  // namespace
