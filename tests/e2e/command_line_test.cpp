// What the tool makes of its command line before any vendor code runs, and
// how the library folder becomes the library's path.
#include <filesystem>
#include <string>
#include <vector>

#include "harness.h"

namespace {

struct MisuseCase {
    const char* what;
    std::vector<std::string> arguments;
};

class Misuse : public ToolTest, public ::testing::WithParamInterface<MisuseCase> {};

TEST_P(Misuse, Status64AndNothingWritten) {
    std::vector<std::string> arguments = GetParam().arguments;
    for (std::string& argument : arguments) {
        if (argument == "<dir>") argument = standin_dir();
        if (argument == "<db>") argument = write_file("library.db", "records 1\n");
    }
    const ToolRun run = ToolTest::run(arguments);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 64u);
    EXPECT_EQ(read_trace(), "") << "no vendor code may run";
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, Misuse,
    ::testing::Values(MisuseCase{"no_arguments", {}},
                      MisuseCase{"one_argument", {"cell"}},
                      MisuseCase{"two_arguments", {"cell", "<dir>"}},
                      MisuseCase{"four_arguments", {"cell", "<dir>", "<db>", "extra"}},
                      MisuseCase{"capitalised_mode", {"Cell", "<dir>", "<db>"}},
                      MisuseCase{"upper_case_mode", {"PARTS", "<dir>", "<db>"}},
                      MisuseCase{"prefix_of_a_mode", {"part", "<dir>", "<db>"}},
                      MisuseCase{"mode_with_a_suffix", {"cells", "<dir>", "<db>"}},
                      MisuseCase{"mode_with_a_space", {"cell ", "<dir>", "<db>"}},
                      MisuseCase{"empty_mode", {"", "<dir>", "<db>"}}),
    [](const ::testing::TestParamInfo<MisuseCase>& info) { return info.param.what; });

// "ａ" (U+FF41) is in no ANSI code page the tests run under; the code page's
// best fit for it is "a", and a file of that name is there to be found.
const char fullwidth_a[] = "\xef\xbd\x81";

struct InexactCase {
    const char* what;
    const char* program;  // "complib-dump" or "complib-pin"
    std::vector<std::string> arguments;
    const char* message;
};

class ArgumentOutsideTheCodePage : public ToolTest,
                                   public ::testing::WithParamInterface<InexactCase> {};

TEST_P(ArgumentOutsideTheCodePage, Status64NamingItsPosition) {
    write_file("a.db", "records 1\nGetName 1 0 \"R1\"\n");
    const std::string tool = copy_file(tool_path(), "complib-dump.exe");
    std::vector<std::string> arguments = GetParam().arguments;
    for (std::string& argument : arguments) {
        if (argument == "<dir>") argument = standin_dir();
        if (argument == "<look-alike db>") argument = folder_ + "\\" + fullwidth_a + ".db";
        if (argument == "<look-alike tool>") argument = folder_ + "\\complib-dump" + fullwidth_a + ".exe";
    }
    const std::string program = std::string(GetParam().program) == "complib-pin"
                                    ? build_dir() + "\\bin\\complib-pin.exe"
                                    : tool;
    const ToolRun run = run_program_unicode(program, arguments);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, std::string(GetParam().message) + crlf);
    EXPECT_EQ(run.status, 64u);
    EXPECT_EQ(read_trace(), "") << "no vendor code may run";
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, ArgumentOutsideTheCodePage,
    ::testing::Values(
        InexactCase{"database_path", "complib-dump", {"cell", "<dir>", "<look-alike db>"},
                    "argument 3 has characters outside the ANSI code page"},
        InexactCase{"mode_word", "complib-dump", {"p\xef\xbd\x81rts", "<dir>", "<look-alike db>"},
                    "argument 1 has characters outside the ANSI code page"},
        InexactCase{"pin_tool_path", "complib-pin", {"show", "<look-alike tool>"},
                    "complib-pin: argument 2 has characters outside the ANSI code page"}),
    [](const ::testing::TestParamInfo<InexactCase>& info) { return info.param.what; });

// The program's own path is not an argument: the tool finds its pins
// through its module, not by that name.
TEST_F(ArgumentOutsideTheCodePage, ProgramInAFolderOutsideTheCodePageRuns) {
    const std::string folder = std::string("tools ") + fullwidth_a;
    std::filesystem::create_directory(std::filesystem::path(folder_) / std::filesystem::u8path(folder));
    const std::string tool = folder_ + "\\" + folder + "\\complib-dump.exe";
    std::filesystem::copy_file(tool_path(), std::filesystem::u8path(tool));
    const ToolRun run = run_program_unicode(tool, {"parts", standin_dir(), write_file("a.db", "")});
    EXPECT_EQ(run.out, std::string(R"({"mode":"parts","records":[],"count":0})") + crlf);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0u);
}

using LibraryFolder = ToolTest;

TEST_F(LibraryFolder, TrailingBackslashStillLoads) {
    const ToolRun run =
        ToolTest::run({"parts", standin_dir() + "\\", write_file("library.db", "")});
    EXPECT_EQ(run.out, std::string(R"({"mode":"parts","records":[],"count":0})") + crlf);
    EXPECT_EQ(run.status, 0u);
}

TEST_F(LibraryFolder, DatabasePathReachesTheLoaderUnchanged) {
    const std::string database = write_file("my library (copy).db", "");
    const ToolRun run = ToolTest::run({"cell", standin_dir(), database});
    EXPECT_EQ(run.status, 0u) << run.err;
    EXPECT_EQ(read_trace().rfind("Loader 0 " + database + "\r\n", 0), 0u) << read_trace();
}

}  // namespace
