// complib-pin, the real program, on the stand-ins: the pins it shows, the
// libraries it checks, the copies it pins, and every input it refuses; and
// the tool with a pin that is missing or malformed.
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "documents.h"
#include "harness.h"

namespace {

const char unverified[] = "Unverified DLL ABI: SHA256 does not match the validated EE7.9.5 library.\r\n";

std::string pin_program() {
    return build_dir() + "\\bin\\complib-pin.exe";
}

std::string release_tool() {
    return build_dir() + "\\bin\\complib-dump.exe";
}

// "<variant>/<library>" -> SHA-256, as the build computed them.
std::string digest(const std::string& variant, const std::string& library) {
    static const std::map<std::string, std::string> digests = [] {
        std::map<std::string, std::string> read;
        std::ifstream file(build_dir() + "\\tests\\standin-digests.txt");
        for (std::string name, value; file >> name >> value;) {
            read[name] = value;
        }
        return read;
    }();
    const auto found = digests.find(variant + "/" + library);
    return found == digests.end() ? "no digest for " + variant + "/" + library : found->second;
}

std::string shown(const std::string& cell_digest, const std::string& parts_digest) {
    return "CellDB40.dll   " + cell_digest + "\r\nPartsDB40.dll  " + parts_digest + "\r\n";
}

// Replaces one pin resource of the executable.
bool rewrite_pin(const std::string& path, WORD id, const char* pin, DWORD length) {
    const HANDLE update = BeginUpdateResourceA(path.c_str(), FALSE);
    return update != nullptr &&
           UpdateResourceA(update, MAKEINTRESOURCEA(10), MAKEINTRESOURCEA(id),
                           MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL), const_cast<char*>(pin),
                           length) &&
           EndUpdateResourceA(update, FALSE);
}

// Takes the cell pin (id 101) out of the executable by giving its entry in
// the resource directory the id 100, which nothing looks up: Wine's
// UpdateResource does not delete. The two pins' entries stand side by side,
// ids 101 and 102, each with the offset of a subdirectory.
bool remove_cell_pin(const std::string& path) {
    std::string bytes = read_binary_file(path);
    std::size_t found = std::string::npos;
    for (std::size_t at = 0; at + 16 <= bytes.size(); ++at) {
        if (bytes.compare(at, 4, std::string("\x65\0\0\0", 4)) == 0 &&
            (static_cast<unsigned char>(bytes[at + 7]) & 0x80) != 0 &&
            bytes.compare(at + 8, 4, std::string("\x66\0\0\0", 4)) == 0 &&
            (static_cast<unsigned char>(bytes[at + 15]) & 0x80) != 0) {
            if (found != std::string::npos) {
                return false;
            }
            found = at;
        }
    }
    if (found == std::string::npos) {
        return false;
    }
    bytes[found] = '\x64';
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return true;
}

class PinTool : public ToolTest {
protected:
    ToolRun pin(const std::vector<std::string>& arguments) {
        return run_program(pin_program(), arguments);
    }

    // A folder in the scratch folder holding copies of stand-in libraries:
    // library name -> variant, or "" for the bytes given.
    std::string library_folder(const std::string& name,
                               const std::map<std::string, std::string>& libraries) {
        for (const auto& [library, variant] : libraries) {
            copy_file(standin_dir(variant) + "\\" + library, name + "\\" + library);
        }
        std::filesystem::create_directories(folder_ + "\\" + name);
        return folder_ + "\\" + name;
    }

    // The scratch folder's files but those that every run writes.
    std::vector<std::string> scratch_files() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_)) {
            const std::string name = entry.path().filename().string();
            if (name != "stdout.bin" && name != "stderr.bin" && name != "trace.txt") {
                names.push_back(name);
            }
        }
        return names;
    }
};

TEST_F(PinTool, ShowsThePinsTheBuildWrote) {
    const ToolRun run = pin({"show", tool_path()});
    EXPECT_EQ(run.out, shown(digest("full", "CellDB40.dll"), digest("full", "PartsDB40.dll")));
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0u);
}

TEST_F(PinTool, CheckOfTheLibrariesAToolIsPinnedTo) {
    const ToolRun run = pin({"check", standin_dir(), tool_path()});
    const auto report = [](const std::string& library, const std::string& digest,
                           const std::string& exports) {
        return library + "\r\n  path:    " + standin_dir() + "\\" + library + "\r\n  sha256:  " +
               digest + "\r\n  pinned:  " + digest +
               "\r\n  match:   yes\r\n  image:   PE32 i386 DLL\r\n  exports: all " + exports +
               " the tool calls\r\n";
    };
    EXPECT_EQ(run.out, report("CellDB40.dll", digest("full", "CellDB40.dll"), "14") +
                           report("PartsDB40.dll", digest("full", "PartsDB40.dll"), "20"));
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0u);
}

TEST_F(PinTool, CheckTakesTheToolBesideIt) {
    const std::string program = copy_file(pin_program(), "kit\\complib-pin.exe");
    copy_file(tool_path(), "kit\\complib-dump.exe");
    const ToolRun matching = run_program(program, {"check", standin_dir()});
    EXPECT_EQ(matching.status, 0u) << matching.out << matching.err;
    const ToolRun other = run_program(program, {"check", standin_dir("marked")});
    EXPECT_EQ(other.status, 1u) << other.out << other.err;
}

TEST_F(PinTool, CheckSaysWhatIsWrongWithEachLibrary) {
    std::string truncated = read_binary_file(standin_dir() + "\\PartsDB40.dll");
    truncated.resize(300);
    write_file("truncated.dll", truncated);
    const std::string folder = library_folder("libs", {{"CellDB40.dll", "cell-without-pins"}});
    copy_file(folder_ + "\\truncated.dll", "libs\\PartsDB40.dll");

    const ToolRun run = pin({"check", folder, tool_path()});
    EXPECT_EQ(run.status, 1u);
    EXPECT_EQ(run.err, "");
    const std::string& out = run.out;
    EXPECT_NE(out.find("  pinned:  " + digest("full", "CellDB40.dll") + "\r\n  match:   no\r\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("  exports: 1 of the 14 the tool calls are missing:\r\n"
                       "    ?GetPins@CellDB@@UAGJHPAPBHPAH@Z\r\n"),
              std::string::npos)
        << out;
    const std::string parts = out.substr(out.find("PartsDB40.dll\r\n"));
    EXPECT_NE(parts.find("  match:   no\r\n  image:   "), std::string::npos) << parts;
    EXPECT_EQ(parts.find("PE32 i386 DLL"), std::string::npos) << parts;
    EXPECT_EQ(parts.find("exports"), std::string::npos) << parts;
}

TEST_F(PinTool, CheckOfMissingAndForeignFiles) {
    const std::string folder = library_folder("libs", {{"PartsDB40.dll", "marked"}});
    write_file("libs\\CellDB40.dll", "This is a text file, not a 32-bit Windows library.\n");
    const ToolRun run = pin({"check", folder, tool_path()});
    EXPECT_EQ(run.status, 1u);
    const std::string cell = run.out.substr(0, run.out.find("PartsDB40.dll\r\n"));
    EXPECT_NE(cell.find("  match:   no\r\n  image:   "), std::string::npos) << cell;
    EXPECT_EQ(cell.find("PE32 i386 DLL"), std::string::npos) << cell;
    const std::string parts = run.out.substr(run.out.find("PartsDB40.dll\r\n"));
    EXPECT_NE(parts.find("  sha256:  " + digest("marked", "PartsDB40.dll") + "\r\n  pinned:  " +
                         digest("full", "PartsDB40.dll") + "\r\n  match:   no\r\n"),
              std::string::npos)
        << parts;

    const ToolRun empty = pin({"check", folder_ + "\\nothing here", tool_path()});
    EXPECT_EQ(empty.status, 1u);
    EXPECT_NE(empty.out.find("  sha256:  - (no such file)\r\n"), std::string::npos) << empty.out;
}

// The library is read as bytes: a library that says in the trace when it is
// loaded stays silent.
TEST_F(PinTool, CheckNeverLoadsALibrary) {
    const std::string folder = library_folder(
        "libs", {{"CellDB40.dll", "cell-announcing-load"}, {"PartsDB40.dll", "full"}});
    const ToolRun run = pin({"check", folder, tool_path()});
    EXPECT_EQ(run.status, 1u) << run.err;
    EXPECT_NE(run.out.find("  exports: all 14 the tool calls\r\n"), std::string::npos) << run.out;
    EXPECT_EQ(read_trace(), "");
}

TEST_F(PinTool, PinnedCopyLoadsOnlyTheLibrariesItWasPinnedTo) {
    const std::string marked = standin_dir("marked");
    const std::string pinned = folder_ + "\\pinned.exe";
    const ToolRun run = pin({"pin", marked, release_tool(), pinned});
    ASSERT_EQ(run.status, 0u) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, pinned + "\r\n" +
                           shown(digest("marked", "CellDB40.dll"), digest("marked", "PartsDB40.dll")));

    EXPECT_EQ(pin({"show", pinned}).out,
              shown(digest("marked", "CellDB40.dll"), digest("marked", "PartsDB40.dll")));
    EXPECT_EQ(resource_bytes(pinned, MAKEINTRESOURCEA(16), MAKEINTRESOURCEA(1)),
              resource_bytes(release_tool(), MAKEINTRESOURCEA(16), MAKEINTRESOURCEA(1)))
        << "the version resource changed";

    const std::string database = write_file("library.db", "");
    const ToolRun dumped = run_program(pinned, {"parts", marked, database});
    EXPECT_EQ(dumped.out, parts_open + closing(0));
    EXPECT_EQ(dumped.status, 0u) << dumped.err;
    const ToolRun refused = run_program(pinned, {"cell", standin_dir(), database});
    EXPECT_EQ(refused.err, unverified);
    EXPECT_EQ(refused.status, 65u);
}

TEST_F(PinTool, PathsWithSpacesAndCodePageLetters) {
    const std::string libraries = library_folder(
        "biblioth\xe8que \xe0", {{"CellDB40.dll", "marked"}, {"PartsDB40.dll", "marked"}});
    const std::string tool = copy_file(release_tool(), "my tools\\complib-dump.exe");
    std::filesystem::create_directories(folder_ + "\\donn\xe9" "es \xdc");
    const std::string pinned = folder_ + "\\donn\xe9" "es \xdc\\pinned tool.exe";
    const ToolRun run = pin({"pin", libraries, tool, pinned});
    ASSERT_EQ(run.status, 0u) << run.err;
    const ToolRun dumped = run_program(pinned, {"cell", libraries, write_file("library.db", "")});
    EXPECT_EQ(dumped.out, cell_open + closing(0));
    EXPECT_EQ(dumped.status, 0u) << dumped.err;
}

struct Refusal {
    const char* name;
    std::map<std::string, std::string> libraries;  // copied into the library folder
    const char* library_bytes;                     // written as CellDB40.dll when set
    const char* tool;                              // "release", "stand-in", "missing", "folder"
    unsigned status;
    const char* message;                           // a part of the line on standard error
};

class PinRefusal : public PinTool, public ::testing::WithParamInterface<Refusal> {};

TEST_P(PinRefusal, OneLineAStatusAndNoFileLeft) {
    const Refusal& refusal = GetParam();
    const std::string libraries = library_folder("libs", refusal.libraries);
    if (refusal.library_bytes != nullptr) {
        write_file("libs\\CellDB40.dll", refusal.library_bytes);
    }
    const std::string tool = refusal.tool == std::string("stand-in")
                                 ? standin_dir() + "\\CellDB40.dll"
                             : refusal.tool == std::string("missing") ? folder_ + "\\none.exe"
                             : refusal.tool == std::string("folder")  ? folder_
                                                                      : release_tool();
    const auto before = scratch_files();
    const ToolRun run = pin({"pin", libraries, tool, folder_ + "\\out.exe"});
    EXPECT_EQ(run.status, refusal.status);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("complib-pin: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(refusal.message), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    EXPECT_EQ(scratch_files(), before) << "pin left a file behind";
}

INSTANTIATE_TEST_SUITE_P(
    Pin, PinRefusal,
    ::testing::Values(
        Refusal{"missing_library", {{"CellDB40.dll", "full"}}, nullptr, "release", 65,
                "PartsDB40.dll: no such file"},
        Refusal{"text_file_library", {{"PartsDB40.dll", "full"}}, "not a library\n", "release",
                65, "CellDB40.dll: "},
        Refusal{"library_lacking_an_export",
                {{"CellDB40.dll", "cell-without-pins"}, {"PartsDB40.dll", "full"}}, nullptr,
                "release", 65, "lacks exports the tool calls: ?GetPins@CellDB@@UAGJHPAPBHPAH@Z"},
        Refusal{"tool_that_is_a_library", {{"CellDB40.dll", "full"}, {"PartsDB40.dll", "full"}},
                nullptr, "stand-in", 65, "is not a build of complib-dump"},
        Refusal{"missing_tool", {{"CellDB40.dll", "full"}, {"PartsDB40.dll", "full"}}, nullptr,
                "missing", 65, "none.exe"},
        Refusal{"folder_as_tool", {{"CellDB40.dll", "full"}, {"PartsDB40.dll", "full"}}, nullptr,
                "folder", 65, "cannot be read"}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return info.param.name; });

TEST_F(PinTool, RefusesAnExecutableAsALibraryAndATruncatedOne) {
    std::string truncated = read_binary_file(standin_dir() + "\\CellDB40.dll");
    truncated.resize(truncated.size() / 2);
    const std::map<std::string, std::string> library_bytes = {
        {"program", read_binary_file(release_tool())}, {"truncated", truncated}};
    for (const auto& [what, bytes] : library_bytes) {
        SCOPED_TRACE(what);
        const std::string libraries = library_folder(what, {{"PartsDB40.dll", "full"}});
        write_file(what + "\\CellDB40.dll", bytes);
        const ToolRun run = pin({"pin", libraries, release_tool(), folder_ + "\\out.exe"});
        EXPECT_EQ(run.status, 65u);
        EXPECT_NE(run.err.find(libraries + "\\CellDB40.dll: "), std::string::npos) << run.err;
        EXPECT_FALSE(std::filesystem::exists(folder_ + "\\out.exe"));
    }
}

TEST_F(PinTool, NeverRewritesTheToolInPlace) {
    const std::string tool = copy_file(release_tool(), "tool.exe");
    const std::string bytes = read_binary_file(tool);
    const std::string libraries = library_folder("libs", {{"CellDB40.dll", "marked"}, {"PartsDB40.dll", "marked"}});
    for (const std::string& out : {tool, folder_ + "\\TOOL.EXE", folder_ + "\\libs\\..\\tool.exe"}) {
        SCOPED_TRACE(out);
        const ToolRun run = pin({"pin", libraries, tool, out});
        EXPECT_EQ(run.status, 64u);
        EXPECT_NE(run.err.find("never rewritten in place"), std::string::npos) << run.err;
        EXPECT_EQ(read_binary_file(tool), bytes);
    }
}

TEST_F(PinTool, OutputThatCannotBeWrittenLeavesNothing) {
    const std::string libraries = library_folder("libs", {{"CellDB40.dll", "marked"}, {"PartsDB40.dll", "marked"}});
    std::filesystem::create_directories(folder_ + "\\taken");
    const ToolRun run = pin({"pin", libraries, release_tool(), folder_ + "\\taken"});
    EXPECT_EQ(run.status, 73u);
    EXPECT_NE(run.err.find("cannot be written"), std::string::npos) << run.err;
    EXPECT_TRUE(std::filesystem::is_directory(folder_ + "\\taken"));
    EXPECT_FALSE(std::filesystem::exists(folder_ + "\\taken.complib-pin.tmp"));
}

TEST_F(PinTool, CommandLinesItDoesNotKnow) {
    const std::vector<std::vector<std::string>> misuses = {
        {}, {"show"}, {"show", "a", "b"}, {"check"}, {"check", "a", "b", "c"},
        {"pin", "a", "b"}, {"pin", "a", "b", "c", "d"}, {"Show", tool_path()}, {"list", "a"}};
    for (const auto& arguments : misuses) {
        const ToolRun run = pin(arguments);
        EXPECT_EQ(run.status, 64u);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.rfind("complib-pin: usage: ", 0), 0u) << run.err;
    }
}

struct BadPin {
    const char* name;
    WORD id;
    const char* pin;  // nullptr: the cell pin is taken out
    DWORD length;
};

class ToolWithABadPin : public ToolTest, public ::testing::WithParamInterface<BadPin> {};

// A pin that is missing or malformed matches no file: nothing is loaded.
TEST_P(ToolWithABadPin, RefusesEveryLibrary) {
    const BadPin& bad = GetParam();
    const std::string tool = copy_file(tool_path(), "complib-dump.exe");
    ASSERT_TRUE(bad.pin == nullptr ? remove_cell_pin(tool)
                                   : rewrite_pin(tool, bad.id, bad.pin, bad.length));
    const ToolRun run =
        run_program(tool, {bad.id == 101 ? "cell" : "parts", standin_dir(), write_file("library.db", "")});
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, unverified);
    EXPECT_EQ(run.status, 65u);
    EXPECT_EQ(read_trace(), "");

    const ToolRun shown_pins = run_program(pin_program(), {"show", tool});
    EXPECT_EQ(shown_pins.status, 1u);
    const std::string line = bad.id == 101 ? "CellDB40.dll   none (matches no library)\r\n"
                                           : "PartsDB40.dll  none (matches no library)\r\n";
    EXPECT_NE(shown_pins.out.find(line), std::string::npos) << shown_pins.out;
}

TEST_F(PinTool, ShowRefusesWhatIsNoBuildOfTheTool) {
    for (const std::string& path : {standin_dir() + "\\CellDB40.dll", pin_program(),
                                    folder_ + "\\none.exe"}) {
        const ToolRun run = pin({"show", path});
        EXPECT_EQ(run.status, 65u) << path;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.rfind("complib-pin: " + path + " ", 0), 0u) << run.err;
    }
}

const std::string full_cell = digest("full", "CellDB40.dll");
const std::string upper_parts = [] {
    std::string text = digest("full", "PartsDB40.dll");
    for (char& c : text) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return text;
}();
const std::string long_cell = full_cell + "0";

INSTANTIATE_TEST_SUITE_P(
    Pin, ToolWithABadPin,
    ::testing::Values(BadPin{"removed", 101, nullptr, 0},
                      BadPin{"one_character_short", 101, full_cell.c_str(), 63},
                      BadPin{"one_character_long", 101, long_cell.c_str(), 65},
                      BadPin{"upper_case", 102, upper_parts.c_str(), 64},
                      BadPin{"not_hexadecimal", 102,
                             "zz05bbbba2c0442468ecfb87219b9cfe1f481419a88fe4cc73daaeaa5665cd5c", 64}),
    [](const ::testing::TestParamInfo<BadPin>& info) { return info.param.name; });

}  // namespace
