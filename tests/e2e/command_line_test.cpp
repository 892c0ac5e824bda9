// What the tool makes of its command line before any vendor code runs, and
// how the library folder becomes the library's path.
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
