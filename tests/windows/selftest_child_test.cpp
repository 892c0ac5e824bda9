// The self-test's command lines, split back by the program it runs: the tool,
// whose stand-in library traces the database argument its Loader gets.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "child.h"

namespace {

std::string first_line(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return bytes.substr(0, bytes.find("\r\n"));
}

// <build>\bin\<test>.exe: <build>\standin\full, which holds the tool pinned to it.
std::string standin_folder() {
    char path[MAX_PATH];
    std::string folder(path, GetModuleFileNameA(nullptr, path, MAX_PATH));
    for (int level = 0; level < 2; ++level) {
        folder.erase(folder.find_last_of('\\'));
    }
    return folder + "\\standin\\full";
}

// By the Windows rules a backslash is literal but before a quote, where
// each pair of them gives one.
TEST(SelftestChild, ArgumentReachesTheProgramUnchanged) {
    const std::string standins = standin_folder();
    char path[MAX_PATH];
    GetTempPathA(MAX_PATH, path);
    const std::string folder = std::string(path) + "complib-child-" + std::to_string(GetCurrentProcessId());
    std::filesystem::create_directories(folder);
    const std::string trace = folder + "\\trace.txt";
    SetEnvironmentVariableA("STANDIN_TRACE", trace.c_str());

    for (const std::string argument :
         {R"(a\"b c\\"d)", R"(\\server\share\)", R"(a\\\b)", R"(")", R"(\")", "", " ", "a\tb"}) {
        SCOPED_TRACE(argument);
        DeleteFileA(trace.c_str());
        const ChildRun run = run_child(standins + "\\complib-dump.exe", {"cell", standins, argument},
                                       folder, folder + "\\out.bin", folder + "\\err.bin", 60000);
        ASSERT_TRUE(run.started) << run.error;
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(first_line(trace), "Loader 0 " + argument);
    }
    SetEnvironmentVariableA("STANDIN_TRACE", nullptr);
    std::filesystem::remove_all(folder);
}

}  // namespace
