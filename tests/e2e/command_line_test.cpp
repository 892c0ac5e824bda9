// What the tool makes of its command line before any vendor code runs, and
// how the library folder becomes the library's path.
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "documents.h"
#include "harness.h"

namespace {

// The arguments <dir> and <db> stand for paths that are known only while a test runs; the test
// body puts them in.
struct MisuseCase {
    // Becomes part of the test's name, so it may hold letters, digits and underscores only.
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
    // The class name is needed: inside its own initializer, run already means the variable.
    const ToolRun run = ToolTest::run(arguments);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 64u);
    EXPECT_EQ(read_trace(), "") << "no vendor code may run";
}

// A mode has to match to the letter: the cases change its case, shorten it, lengthen it, add a
// space or leave it empty. The number of arguments is exact as well, so a fourth is refused
// although the first three are good.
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

// Placeholders work as in MisuseCase; the look-alike ones put U+FF41 into a path. The message is
// given without its line end.
struct InexactCase {
    const char* what;
    const char* program;  // "complib-dump" or "complib-pin"
    std::vector<std::string> arguments;
    const char* message;
};

class ArgumentOutsideTheCodePage : public ToolTest,
                                   public ::testing::WithParamInterface<InexactCase> {};

TEST_P(ArgumentOutsideTheCodePage, Status64NamingItsPosition) {
    // With a loose conversion, the database_path case would open this file and read its record
    // instead of ending with 64.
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
    // The arguments are UTF-8 here; an ANSI command line would lose U+FF41 before the program
    // could refuse it.
    const ToolRun run = run_program_unicode(program, arguments);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, std::string(GetParam().message) + crlf);
    EXPECT_EQ(run.status, 64u);
    EXPECT_EQ(read_trace(), "") << "no vendor code may run";
}

// mode_word has the character in arguments 1 and 3, and the first is the one named. Its best fit
// would be parts, a valid mode. complib-pin puts its own name before the message, complib-dump
// does not.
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
    // u8path() is needed because Windows takes a narrow path in the ANSI code page, which cannot
    // hold this folder's name.
    std::filesystem::create_directory(std::filesystem::path(folder_) / std::filesystem::u8path(folder));
    const std::string tool = folder_ + "\\" + folder + "\\complib-dump.exe";
    std::filesystem::copy_file(tool_path(), std::filesystem::u8path(tool));
    const ToolRun run = run_program_unicode(tool, {"parts", standin_dir(), write_file("a.db", "")});
    EXPECT_EQ(run.out, std::string(R"({"mode":"parts","records":[],"count":0})") + crlf);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0u);
}

BOOL CALLBACK take_first_language(HMODULE, LPCSTR, LPCSTR, WORD language, LONG_PTR taken) {
    *reinterpret_cast<WORD*>(taken) = language;
    // Stops at the first language. EnumResourceLanguagesA then returns FALSE itself, which is why
    // replace_manifest() negates its result.
    return FALSE;
}

// The paths these tests pass are ASCII.
std::wstring ascii_to_wide(const std::string& text) {
    // One char becomes one wchar_t with no decoding, so each byte of a longer UTF-8 character
    // would turn into a character of its own.
    return std::wstring(text.begin(), text.end());
}

// A copy of the tool whose manifest asks for the UTF-8 code page, as the
// system-wide UTF-8 setting gives every program: it holds every character
// but a lone surrogate.
class UnderTheUtf8CodePage : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        tool_ = copy_file(tool_path(), "utf8\\complib-dump.exe");
        std::string manifest = resource_bytes(tool_, RT_MANIFEST, MAKEINTRESOURCEA(1));
        // The last closing tag is the root's, so the new element goes in as its last child.
        const std::size_t end = manifest.rfind("</assembly>");
        ASSERT_NE(end, std::string::npos) << manifest;
        manifest.insert(end, R"(<application xmlns="urn:schemas-microsoft-com:asm.v3"><windowsSettings>)"
                             R"(<activeCodePage xmlns="http://schemas.microsoft.com/SMI/2019/WindowsSettings">)"
                             R"(UTF-8</activeCodePage></windowsSettings></application>)");
        ASSERT_TRUE(replace_manifest(manifest));
    }

    // In the language the build gave it, so that the copy holds one manifest.
    bool replace_manifest(const std::string& manifest) {
        const HMODULE module = LoadLibraryExA(tool_.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        // Still 0xFFFF afterwards if the callback was not called. The FALSE from the enumeration
        // alone would not tell a stop at the first language from a failure.
        WORD language = 0xFFFF;
        const bool found = module != nullptr &&
                           !EnumResourceLanguagesA(module, RT_MANIFEST, MAKEINTRESOURCEA(1),
                                                   take_first_language,
                                                   reinterpret_cast<LONG_PTR>(&language)) &&
                           language != 0xFFFF;
        // Let go of the file before the update, which has to rewrite it.
        if (module != nullptr) {
            FreeLibrary(module);
        }
        // FALSE keeps the copy's other resources; in EndUpdateResourceA it means that the change
        // is written and not discarded.
        const HANDLE update = found ? BeginUpdateResourceA(tool_.c_str(), FALSE) : nullptr;
        return update != nullptr &&
               UpdateResourceA(update, RT_MANIFEST, MAKEINTRESOURCEA(1), language,
                               const_cast<char*>(manifest.data()), static_cast<DWORD>(manifest.size())) &&
               EndUpdateResourceA(update, FALSE);
    }

    // The changed copy, which these tests run in place of tool_path().
    std::string tool_;
};

// U+FF41, outside code page 1252: the copy runs under UTF-8 indeed.
TEST_F(UnderTheUtf8CodePage, TakesACharacterOfNoLegacyCodePage) {
    // The database_path case above is refused for this same file name. Here it reaches the loader,
    // and the trace holds its UTF-8 bytes.
    const std::string database = folder_ + "\\" + fullwidth_a + ".db";
    std::ofstream(std::filesystem::u8path(database), std::ios::binary) << "";
    const ToolRun run = run_program_unicode(tool_, {"cell", standin_dir(), database});
    EXPECT_EQ(run.out, cell_open + closing(0));
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0u);
    // rfind() from position 0 matches at the start only, so the loader call has to come first in
    // the trace.
    EXPECT_EQ(read_trace().rfind("Loader 0 " + database + "\r\n", 0), 0u) << read_trace();
}

TEST_F(UnderTheUtf8CodePage, LoneSurrogateIsRefusedWithItsPosition) {
    const std::wstring database = ascii_to_wide(folder_ + "\\a.db");
    // A high surrogate at the very end, then a low one with no high one before it. The second
    // literal is split because b would otherwise be read as a further hex digit.
    for (const std::wstring lone : {L"\xD800", L"\xDC00" L"b"}) {
        SCOPED_TRACE(static_cast<unsigned>(lone[0]));
        // A lone surrogate has no UTF-8 form, so this command line is given in UTF-16.
        const ToolRun run =
            run_program_wide(tool_, {L"cell", ascii_to_wide(standin_dir()), database + lone});
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, std::string("argument 3 has characters outside the ANSI code page") + crlf);
        EXPECT_EQ(run.status, 64u);
        EXPECT_EQ(read_trace(), "") << "no vendor code may run";
    }
}

using LibraryFolder = ToolTest;

// The folder already ends in a separator here, and the library must load from it all the same; the
// empty database gives count 0.
TEST_F(LibraryFolder, TrailingBackslashStillLoads) {
    const ToolRun run =
        ToolTest::run({"parts", standin_dir() + "\\", write_file("library.db", "")});
    EXPECT_EQ(run.out, std::string(R"({"mode":"parts","records":[],"count":0})") + crlf);
    EXPECT_EQ(run.status, 0u);
}

// The file name has spaces and parentheses, and the path must still arrive whole, as one argument.
TEST_F(LibraryFolder, DatabasePathReachesTheLoaderUnchanged) {
    const std::string database = write_file("my library (copy).db", "");
    const ToolRun run = ToolTest::run({"cell", standin_dir(), database});
    EXPECT_EQ(run.status, 0u) << run.err;
    EXPECT_EQ(read_trace().rfind("Loader 0 " + database + "\r\n", 0), 0u) << read_trace();
}

}  // namespace
