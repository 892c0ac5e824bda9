// complib-pin, the real program, on the stand-ins: the pins it shows, the
// libraries it checks, the copies it pins, and every input it refuses; and
// the tool with a pin that is missing or malformed.
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "documents.h"
#include "harness.h"
#include "many_names_image.h"

namespace {

// Runs complib-pin and complib-dump as separate processes and judges them by their output, exit
// status, trace and the files they leave in the scratch folder. Expected digests come from the
// list the build wrote, except for libraries made during a test, whose digest is taken from a
// first check. PinTool holds the shared helpers, and three parameterised suites cover refused
// inputs, libraries that cannot be used and damaged pins. The text here is the whole line the dump
// tool prints when a library does not match its pin.
const char unverified[] = "Unverified DLL ABI: SHA256 does not match the validated EE7.9.5 library.\r\n";

std::string pin_program() {
    return build_dir() + "\\bin\\complib-pin.exe";
}

std::string release_tool() {
    return build_dir() + "\\bin\\complib-dump.exe";
}

// "<variant>/<library>" -> SHA-256, as the build computed them.
std::string digest(const std::string& variant, const std::string& library) {
    // Read once, at the first call. That call comes early, since strings near the end of the file
    // are initialised through digest(); a static inside the function is ready whenever it is first
    // needed.
    static const std::map<std::string, std::string> digests = [] {
        std::map<std::string, std::string> read;
        std::ifstream file(build_dir() + "\\tests\\standin-digests.txt");
        for (std::string name, value; file >> name >> value;) {
            read[name] = value;
        }
        return read;
    }();
    const auto found = digests.find(variant + "/" + library);
    // An unknown name gives a text instead of a digest, so the comparison that uses it fails and
    // says which entry is absent. A list that could not be opened shows up in the same way.
    return found == digests.end() ? "no digest for " + variant + "/" + library : found->second;
}

// The padding lines the digests up: 12 letters and three spaces, 13 letters and two.
std::string shown(const std::string& cell_digest, const std::string& parts_digest) {
    return "CellDB40.dll   " + cell_digest + "\r\nPartsDB40.dll  " + parts_digest + "\r\n";
}

// Replaces one pin resource of the executable.
bool rewrite_pin(const std::string& path, WORD id, const char* pin, DWORD length) {
    // FALSE keeps the other resources of the executable. A TRUE here would drop them all, the
    // other pin included.
    const HANDLE update = BeginUpdateResourceA(path.c_str(), FALSE);
    // Nothing reaches the file until EndUpdateResourceA, where FALSE means write rather than
    // discard. The length is passed on as given, without a terminating zero, which is how pins of
    // 63 and 65 characters can be made.
    return update != nullptr &&
           UpdateResourceA(update, MAKEINTRESOURCEA(10), MAKEINTRESOURCEA(id),
                           MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL), const_cast<char*>(pin),
                           length) &&
           EndUpdateResourceA(update, FALSE);
}

// Takes a pin out of the executable by giving its entry in the resource
// directory an id that nothing looks up and that keeps the entries in
// ascending order, 100 for the cell pin (101), 103 for the parts pin (102):
// Wine's UpdateResource does not delete. The two pins' entries stand side by
// side, ids 101 and 102, each with the offset of a subdirectory.
bool remove_pin(const std::string& path, WORD id) {
    std::string bytes = read_binary_file(path);
    std::size_t found = std::string::npos;
    // Two entries of 8 bytes are compared at a time. Adding 16 to the position, rather than taking
    // it from the size, keeps the unsigned arithmetic right for a file shorter than that.
    for (std::size_t at = 0; at + 16 <= bytes.size(); ++at) {
        // Ids are stored low byte first, so 101 is 65 00 00 00 in hexadecimal; the explicit length
        // 4 keeps the zeros in the string. Bytes 7 and 15 are the top bytes of the two offsets,
        // where the high bit marks a subdirectory.
        if (bytes.compare(at, 4, std::string("\x65\0\0\0", 4)) == 0 &&
            (static_cast<unsigned char>(bytes[at + 7]) & 0x80) != 0 &&
            bytes.compare(at + 8, 4, std::string("\x66\0\0\0", 4)) == 0 &&
            (static_cast<unsigned char>(bytes[at + 15]) & 0x80) != 0) {
            // A second match would leave it open which one is the directory, so the file is left
            // as it was and the caller's assertion fails.
            if (found != std::string::npos) {
                return false;
            }
            found = at;
        }
    }
    if (found == std::string::npos) {
        return false;
    }
    // One byte changes and the file keeps its length, so every offset in it stays valid. The ids
    // become 100 and 102, or 101 and 103.
    if (id == 101) {
        bytes[found] = '\x64';
    } else {
        bytes[found + 8] = '\x67';
    }
    // The stream is a temporary, closed at the end of this statement, so the bytes are in the file
    // before the tool is started.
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
        // Copies go to a path relative to the scratch folder, while the returned path is a full
        // one, ready for a command line.
        for (const auto& [library, variant] : libraries) {
            copy_file(standin_dir(variant) + "\\" + library, name + "\\" + library);
        }
        // Does nothing when a copy has already made the folder; with an empty map it is what
        // creates it.
        std::filesystem::create_directories(folder_ + "\\" + name);
        return folder_ + "\\" + name;
    }

    // The scratch folder's files but those that every run writes, sorted.
    std::vector<std::string> scratch_files() const {
        std::vector<std::string> names;
        // Folders are listed along with files, and by bare name, without the path. Tests compare a
        // list from before a run with one from after it, so a forgotten temporary shows wherever
        // it lies in the scratch folder.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_)) {
            const std::string name = entry.path().filename().string();
            if (name != "stdout.bin" && name != "stderr.bin" && name != "trace.txt") {
                names.push_back(name);
            }
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(PinTool, ShowsThePinsTheBuildWrote) {
    const ToolRun run = pin({"show", tool_path()});
    EXPECT_EQ(run.out, shown(digest("full", "CellDB40.dll"), digest("full", "PartsDB40.dll")));
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0u);
}

// What check says of a library in `folder` that matches its pin, `digest`:
// its lines from the path to the match, then `rest`.
std::string matching_report(const std::string& library, const std::string& folder,
                            const std::string& digest, const std::string& rest) {
    // The same digest stands on both lines because this is the report of a match. The parameter
    // hides the function digest() here, so callers look the value up first.
    return library + "\r\n  path:    " + folder + "\\" + library + "\r\n  sha256:  " + digest +
           "\r\n  pinned:  " + digest + "\r\n  match:   yes\r\n" + rest;
}

// The count is a text because it is only pasted into the line: "14" for the cell library, "20" for
// the parts library.
std::string usable(const std::string& exports) {
    return "  image:   PE32 i386 DLL\r\n  exports: all " + exports + " the tool calls\r\n";
}

// Status 0 takes both a match and a usable image for each library. Tests below break one of the
// two at a time and get 1.
TEST_F(PinTool, CheckOfTheLibrariesAToolIsPinnedTo) {
    const ToolRun run = pin({"check", standin_dir(), tool_path()});
    EXPECT_EQ(run.out,
              matching_report("CellDB40.dll", standin_dir(), digest("full", "CellDB40.dll"), usable("14")) +
                  matching_report("PartsDB40.dll", standin_dir(), digest("full", "PartsDB40.dll"),
                                  usable("20")));
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0u);
}

// Both programs are copied into one folder and check is given no tool, so the pins have to come
// from the neighbour. The second run, on libraries with other digests, shows that those pins were
// really read.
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
    // At 300 bytes the file is no longer a whole library. Its report must then give another reason
    // on the image line and say nothing of exports.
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
    // The first match is the heading, as check reports the cell library first. Without this cut
    // the searches below for absent text would run into the cell library's own "PE32 i386 DLL" and
    // exports lines.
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
    // Everything before the parts heading belongs to the cell library, here a text file. It is
    // still hashed and compared, and only the image line differs in kind.
    const std::string cell = run.out.substr(0, run.out.find("PartsDB40.dll\r\n"));
    EXPECT_NE(cell.find("  match:   no\r\n  image:   "), std::string::npos) << cell;
    EXPECT_EQ(cell.find("PE32 i386 DLL"), std::string::npos) << cell;
    const std::string parts = run.out.substr(run.out.find("PartsDB40.dll\r\n"));
    EXPECT_NE(parts.find("  sha256:  " + digest("marked", "PartsDB40.dll") + "\r\n  pinned:  " +
                         digest("full", "PartsDB40.dll") + "\r\n  match:   no\r\n"),
              std::string::npos)
        << parts;

    // A folder that does not exist is reported library by library with status 1, not refused as a
    // misuse of the command line.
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
    // The status is 1 because the announcing library has another digest than the pin. Its exports
    // are still listed in full, so the file was examined and not just passed over, and the empty
    // trace shows it was not loaded.
    EXPECT_EQ(run.status, 1u) << run.err;
    EXPECT_NE(run.out.find("  exports: all 14 the tool calls\r\n"), std::string::npos) << run.out;
    EXPECT_EQ(read_trace(), "");
}

TEST_F(PinTool, PinnedCopyLoadsOnlyTheLibrariesItWasPinnedTo) {
    const std::string marked = standin_dir("marked");
    const std::string pinned = folder_ + "\\pinned.exe";
    const ToolRun run = pin({"pin", marked, release_tool(), pinned});
    // An assertion, since all that follows runs or reads the file made here.
    ASSERT_EQ(run.status, 0u) << run.err;
    EXPECT_EQ(run.err, "");
    // On success pin prints the path it wrote and then the same two lines that show gives for the
    // new file.
    EXPECT_EQ(run.out, pinned + "\r\n" +
                           shown(digest("marked", "CellDB40.dll"), digest("marked", "PartsDB40.dll")));

    EXPECT_EQ(pin({"show", pinned}).out,
              shown(digest("marked", "CellDB40.dll"), digest("marked", "PartsDB40.dll")));
    // Writing a pin rewrites the resources of the copy. Comparing the raw bytes of this one shows
    // that the others are carried over unchanged.
    EXPECT_EQ(resource_bytes(pinned, MAKEINTRESOURCEA(16), MAKEINTRESOURCEA(1)),
              resource_bytes(release_tool(), MAKEINTRESOURCEA(16), MAKEINTRESOURCEA(1)))
        << "the version resource changed";

    const std::string database = write_file("library.db", "");
    // The copy must accept the libraries it was pinned to and, in the next run, refuse the "full"
    // ones that tool_path() accepts. Together the two runs show that the new pins replaced the
    // old.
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
    // The literal is split because a hexadecimal escape takes every hexadecimal digit after it:
    // unsplit, the "e" of "es" would become part of the character.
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
    // Written after the copies, so it supplies the CellDB40.dll that such a row leaves out of its
    // map.
    if (refusal.library_bytes != nullptr) {
        write_file("libs\\CellDB40.dll", refusal.library_bytes);
    }
    // Making one side a std::string compares the text; two char pointers would be compared by
    // address. A value that is none of the three means the release tool.
    const std::string tool = refusal.tool == std::string("stand-in")
                                 ? standin_dir() + "\\CellDB40.dll"
                             : refusal.tool == std::string("missing") ? folder_ + "\\none.exe"
                             : refusal.tool == std::string("folder")  ? folder_
                                                                      : release_tool();
    // Taken once the inputs are in place, so that only what pin adds can make a difference.
    const auto before = scratch_files();
    const ToolRun run = pin({"pin", libraries, tool, folder_ + "\\out.exe"});
    EXPECT_EQ(run.status, refusal.status);
    EXPECT_EQ(run.out, "");
    // rfind from position 0 can match only at the very start, which makes this a test of the
    // prefix.
    EXPECT_EQ(run.err.rfind("complib-pin: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(refusal.message), std::string::npos) << run.err;
    // The first newline must be the last character, so there is exactly one line. On empty output
    // both sides would be the same huge number, and the prefix test above is what fails then.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    EXPECT_EQ(scratch_files(), before) << "pin left a file behind";
}

// All of these end with 65, the status for an input that will not do. Tests further down expect 64
// for a wrong command line or an output that names an input, and 73 for an output that cannot be
// written.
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

// Writes the full cell stand-in with one 16-bit field of its file header,
// `offset` bytes into it, changed.
void write_changed_standin(const std::string& path, std::size_t offset,
                           const std::function<unsigned(unsigned)>& change) {
    std::string bytes = read_binary_file(standin_dir() + "\\CellDB40.dll");
    // char may be signed: without the cast a byte of 0x80 or more would turn negative and spoil
    // the numbers put together below.
    const auto byte = [&bytes](std::size_t at) { return static_cast<unsigned char>(bytes[at]); };
    // The four bytes at 0x3c give the position of the "PE" signature, and the file header starts 4
    // bytes after it. With 0x80 stored there, offset 18 means byte 128 + 4 + 18 = 150.
    const std::size_t field =
        (byte(0x3c) | byte(0x3d) << 8 | byte(0x3e) << 16 | byte(0x3f) << 24) + 4 + offset;
    // `change` gets the old value and returns the new one, so a caller can replace the field or
    // alter a single bit. It is written back low byte first, as it was read.
    const unsigned value = change(byte(field) | byte(field + 1) << 8);
    bytes[field] = static_cast<char>(value & 0xff);
    bytes[field + 1] = static_cast<char>(value >> 8 & 0xff);
    std::ofstream(path, std::ios::binary) << bytes;
}

// The export table of 66 million names, in a file of 252 MiB written sparse:
// a reader that kept every name ran out of memory.
void write_many_names_library(const std::string& path) {
    // The names take 66000000 * 4 = 264000000 bytes, already a multiple of 512, and the 512 bytes
    // of headers bring the file to 264000512.
    const ManyNamesImage image = many_names_image(66000000);
    const HANDLE file =
        CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    LARGE_INTEGER end{};
    end.QuadPart = static_cast<LONGLONG>(image.size);
    // The order matters: SetEndOfFile sets the length at the current position, so the pointer has
    // to be moved first. Only the head is written, the rest is left to the file system, and the
    // first step that fails skips those after it.
    const bool ok = file != INVALID_HANDLE_VALUE &&
                    WriteFile(file, image.head.data(), static_cast<DWORD>(image.head.size()), &written,
                              nullptr) &&
                    written == image.head.size() && SetFilePointerEx(file, end, nullptr, FILE_BEGIN) &&
                    SetEndOfFile(file);
    // Closed before the assertion, which returns from the function. The file was opened without
    // sharing, so no other program could read it while the handle was open.
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
    }
    ASSERT_TRUE(ok) << path;
}

struct Unusable {
    const char* name;
    // Called with the full path of the CellDB40.dll to create. A function, because the rows get
    // their file in different ways: by copying, by changing a header field, or by generating it.
    std::function<void(const std::string& path)> write_cell_library;
    const char* image_lines;  // what check says after the match
    const char* reason;       // what pin says after the library's path
};

class UnusableLibrary : public PinTool, public ::testing::WithParamInterface<Unusable> {};

// Even when the tool is pinned to it, a library the tool cannot call is
// reported by check with status 1 and refused by pin with 65.
TEST_P(UnusableLibrary, FailsTheCheckAndIsNeverPinned) {
    // Only the parts library is copied. It stays good in every row, so what goes wrong comes from
    // the cell library.
    const std::string libraries = library_folder("libs", {{"PartsDB40.dll", "full"}});
    const std::string cell = libraries + "\\CellDB40.dll";
    GetParam().write_cell_library(cell);
    // This first check is run only to learn the digest: the build's list has none for a file made
    // during the test.
    const std::string first = pin({"check", libraries, tool_path()}).out;
    // 11 is the length of the label searched for, so this is where the digest starts. The cell
    // library is reported first, so the first label is its own.
    const std::size_t digest_at = first.find("  sha256:  ") + 11;
    const std::string cell_digest = first.substr(digest_at, first.find("\r\n", digest_at) - digest_at);
    // A report without a digest, such as "- (no such file)", ends the test here instead of being
    // written as a pin.
    ASSERT_EQ(cell_digest.size(), 64u) << first;
    const std::string tool = copy_file(tool_path(), "pinned to it.exe");
    // 101 is the id of the cell pin. From here on the library matches, and any complaint is about
    // the image alone.
    ASSERT_TRUE(rewrite_pin(tool, 101, cell_digest.c_str(), 64));

    const ToolRun check = pin({"check", libraries, tool});
    // The cell library's report says "match: yes" and the status is still 1: a matching digest
    // does not make up for a library the tool cannot call.
    EXPECT_EQ(check.out, matching_report("CellDB40.dll", libraries, cell_digest, GetParam().image_lines) +
                             matching_report("PartsDB40.dll", libraries,
                                             digest("full", "PartsDB40.dll"), usable("20")));
    EXPECT_EQ(check.err, "");
    EXPECT_EQ(check.status, 1u);

    const auto before = scratch_files();
    const ToolRun pinned = pin({"pin", libraries, tool, folder_ + "\\out.exe"});
    EXPECT_EQ(pinned.out, "");
    EXPECT_EQ(pinned.err, "complib-pin: " + cell + ": " + GetParam().reason + "\r\n");
    EXPECT_EQ(pinned.status, 65u);
    EXPECT_EQ(scratch_files(), before) << "pin left a file behind";
}

INSTANTIATE_TEST_SUITE_P(
    Pin, UnusableLibrary,
    ::testing::Values(
        Unusable{"lacking_an_export",
                 [](const std::string& path) {
                     CopyFileA((standin_dir("cell-without-pins") + "\\CellDB40.dll").c_str(),
                               path.c_str(), FALSE);
                 },
                 "  image:   PE32 i386 DLL\r\n  exports: 1 of the 14 the tool calls are missing:\r\n"
                 "    ?GetPins@CellDB@@UAGJHPAPBHPAH@Z\r\n",
                 "lacks exports the tool calls: ?GetPins@CellDB@@UAGJHPAPBHPAH@Z"},
        Unusable{"for_x86_64",
                 [](const std::string& path) {
                     // Offset 0 of the file header is the machine. 0x8664 is x86-64, with the rest
                     // of the file still that of the 32-bit library.
                     write_changed_standin(path, 0, [](unsigned) { return 0x8664u; });
                 },
                 "  image:   not a 32-bit x86 Windows DLL\r\n", "not a 32-bit x86 Windows DLL"},
        Unusable{"without_the_dll_flag",
                 [](const std::string& path) {
                     // Offset 18 holds the flags, of which 0x2000 marks a DLL. Only that bit is
                     // cleared; the machine stays i386, so the refusal is for this flag.
                     write_changed_standin(path, 18, [](unsigned flags) { return flags & ~0x2000u; });
                 },
                 "  image:   not a 32-bit x86 Windows DLL\r\n", "not a 32-bit x86 Windows DLL"},
        Unusable{"with_66_million_export_names", write_many_names_library,
                 "  image:   more than 65536 export names\r\n", "more than 65536 export names"}),
    [](const ::testing::TestParamInfo<Unusable>& info) { return info.param.name; });

// Another program has the library open for writing: check and pin say so.
TEST_F(PinTool, LibraryOpenForWritingElsewhere) {
    const std::string libraries =
        library_folder("libs", {{"CellDB40.dll", "marked"}, {"PartsDB40.dll", "marked"}});
    const std::string cell = libraries + "\\CellDB40.dll";
    // The writer shares both reading and writing, so Windows would let another program open the
    // file if that program shared writing too. The refusal therefore comes from the way
    // complib-pin opens it.
    const HANDLE writer = CreateFileA(cell.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    const ToolRun check = pin({"check", libraries, tool_path()});
    const ToolRun pinned = pin({"pin", libraries, release_tool(), folder_ + "\\out.exe"});
    // Both runs have to be over by now: with the handle closed the library would be accepted as
    // readable again.
    CloseHandle(writer);
    // Compared only up to the "pinned" line, as the reason takes the place of the digest just
    // before it.
    EXPECT_EQ(check.out.substr(0, check.out.find("  pinned:")),
              "CellDB40.dll\r\n  path:    " + cell + "\r\n  sha256:  - (open for writing in another program)\r\n");
    EXPECT_EQ(check.status, 1u);
    EXPECT_EQ(pinned.err, "complib-pin: " + cell + ": open for writing in another program\r\n");
    EXPECT_EQ(pinned.status, 65u);
}

TEST_F(PinTool, RefusesAnExecutableAsALibraryAndATruncatedOne) {
    std::string truncated = read_binary_file(standin_dir() + "\\CellDB40.dll");
    truncated.resize(truncated.size() / 2);
    // The key serves as the folder's name as well as the label in a failure, so the two cases do
    // not share files.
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

// OUT names the tool or a library, in any spelling of it: refused, and
// nothing is written.
TEST_F(PinTool, NeverWritesOverAnInput) {
    const std::string tool = copy_file(release_tool(), "tool.exe");
    const std::string libraries = library_folder("libs", {{"CellDB40.dll", "marked"}, {"PartsDB40.dll", "marked"}});
    const std::string cell = libraries + "\\CellDB40.dll";
    const std::string parts = libraries + "\\PartsDB40.dll";
    // A second name for the parts library, with nothing in its path to show it. Comparing paths,
    // however normalised, would miss it; the two have to be recognised as one file.
    ASSERT_TRUE(CreateHardLinkA((folder_ + "\\linked.exe").c_str(), parts.c_str(), nullptr));
    // The bytes from before the first attempt. They are compared after every output, so damage is
    // reported under the spelling that caused it.
    const std::map<std::string, std::string> inputs = {
        {tool, read_binary_file(tool)}, {cell, read_binary_file(cell)}, {parts, read_binary_file(parts)}};
    const auto before = scratch_files();
    const std::string tool_refused = "tool.exe: the tool is never rewritten in place";
    const std::string cell_refused = "libs\\CellDB40.dll: a library is never written";
    const std::string parts_refused = "libs\\PartsDB40.dll: a library is never written";
    // OUT, the relative ones from the scratch folder, where pin runs, and what pin says it is.
    const std::vector<std::pair<std::string, std::string>> outputs = {
        {tool, tool_refused},
        {folder_ + "\\TOOL.EXE", tool_refused},
        {folder_ + "\\libs\\..\\tool.exe", tool_refused},
        {cell, cell_refused},
        {folder_ + "\\LIBS\\celldb40.DLL", cell_refused},
        {"libs\\CellDB40.dll", cell_refused},
        {".\\libs\\..\\libs\\PartsDB40.dll", parts_refused},
        {folder_ + "\\linked.exe", parts_refused},
    };
    for (const auto& [out, refused] : outputs) {
        SCOPED_TRACE(out);
        // Runs in the scratch folder, against which the relative outputs are resolved. With
        // another working directory they would name other files and the test would prove nothing.
        const ToolRun run = run_program(pin_program(), {"pin", libraries, tool, out}, folder_);
        EXPECT_EQ(run.status, 64u);
        EXPECT_EQ(run.out, "");
        // The message repeats OUT as it was typed and then says which input it is, so the user can
        // see why an unfamiliar spelling was refused.
        EXPECT_EQ(run.err.rfind("complib-pin: " + out + " is ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(refused + "\r\n"), std::string::npos) << run.err;
        for (const auto& [input, bytes] : inputs) {
            EXPECT_EQ(read_binary_file(input), bytes) << input;
        }
        EXPECT_EQ(scratch_files(), before);
    }
}

// The names differ as "ß" and "ss": a comparison by language would take them
// for one, the file system keeps two files.
TEST_F(PinTool, NamesThatALanguageWouldEquateAreTwoFiles) {
    // Split for the same reason as above: the "e" would be read as a digit of the escape.
    const std::string tool = copy_file(release_tool(), "stra\xdf" "e.exe");
    const std::string bytes = read_binary_file(tool);
    const std::string libraries = library_folder("libs", {{"CellDB40.dll", "marked"}, {"PartsDB40.dll", "marked"}});
    const ToolRun run = pin({"pin", libraries, tool, folder_ + "\\strasse.exe"});
    // Success is what is wanted here: treating the output as the tool itself would give 64.
    EXPECT_EQ(run.status, 0u) << run.err;
    EXPECT_EQ(read_binary_file(tool), bytes);
    EXPECT_EQ(pin({"show", folder_ + "\\strasse.exe"}).out,
              shown(digest("marked", "CellDB40.dll"), digest("marked", "PartsDB40.dll")));
}

// An output that exists, beside the tool, on its drive: replaced.
TEST_F(PinTool, ReplacesAnExistingOutput) {
    const std::string tool = copy_file(release_tool(), "tool.exe");
    // The old output is a tool pinned to the "full" libraries, so the "marked" digests shown at
    // the end can only come from the new file.
    const std::string out = copy_file(tool_path(), "out.exe");
    const std::string libraries = library_folder("libs", {{"CellDB40.dll", "marked"}, {"PartsDB40.dll", "marked"}});
    const ToolRun run = pin({"pin", libraries, tool, out});
    EXPECT_EQ(run.status, 0u) << run.err;
    EXPECT_EQ(pin({"show", out}).out,
              shown(digest("marked", "CellDB40.dll"), digest("marked", "PartsDB40.dll")));
}

// The names complib-pin may give its temporary, "OUT.complib-pin-<n>.tmp"
// for n from 0 to 15, and the one name it once took, are all other files'
// here: it takes a name no file has, or none, and never opens another file.
TEST_F(PinTool, NeverTouchesAFileItDidNotCreate) {
    const std::string out = folder_ + "\\out.exe";
    // The tool itself bears one of the names, so a program that opened that name for writing would
    // destroy its own input.
    const std::string tool = copy_file(release_tool(), "out.exe.complib-pin.tmp");
    const std::string libraries = library_folder("libs", {{"CellDB40.dll", "marked"}, {"PartsDB40.dll", "marked"}});
    std::map<std::string, std::string> others = {{tool, read_binary_file(tool)}};
    // write_file returns the path it wrote, which becomes the key to the bytes expected there
    // later.
    const auto plant = [&](int n) {
        const std::string bytes = "another program's file " + std::to_string(n);
        others[write_file("out.exe.complib-pin-" + std::to_string(n) + ".tmp", bytes)] = bytes;
    };
    // Plants 0 to 14 and leaves 15 free, so the first run has to try every name before it finds
    // one.
    for (int n = 0; n < 15; ++n) {
        plant(n);
    }
    const auto check_others = [&]() {
        for (const auto& [path, bytes] : others) {
            EXPECT_EQ(read_binary_file(path), bytes) << path;
        }
    };
    auto before = scratch_files();

    const ToolRun run = pin({"pin", libraries, tool, out});
    EXPECT_EQ(run.status, 0u) << run.err;
    check_others();
    // The output is the only new name. The temporary numbered 15 must be gone again, or the sorted
    // lists differ.
    before.push_back("out.exe");
    std::sort(before.begin(), before.end());
    EXPECT_EQ(scratch_files(), before);

    // Now all sixteen names are taken and pin has to give up with 73. The output of the first run
    // must survive that byte for byte, as no new content was ready to replace it.
    plant(15);
    const std::string pinned = read_binary_file(out);
    before = scratch_files();
    const ToolRun refused = pin({"pin", libraries, tool, out});
    EXPECT_EQ(refused.status, 73u);
    EXPECT_EQ(refused.err, "complib-pin: " + out + ": cannot be written\r\n");
    check_others();
    EXPECT_EQ(read_binary_file(out), pinned);
    EXPECT_EQ(scratch_files(), before);
}

// Started at once, eight pins to one output each use a temporary of their own.
TEST_F(PinTool, PinsToOneOutputAtOnceAllSucceed) {
    const std::string out = folder_ + "\\out.exe";
    const std::string libraries = library_folder("libs", {{"CellDB40.dll", "marked"}, {"PartsDB40.dll", "marked"}});
    // Each path is quoted, since the build or scratch folder may have spaces in its name.
    const std::string command_line =
        "\"" + pin_program() + "\" pin \"" + libraries + "\" \"" + release_tool() + "\" \"" + out + "\"";
    // TRUE makes the handle inheritable, and the children need that to use it as their output.
    // Sending the output to NUL means that no child waits for someone to read it.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const HANDLE discard = CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(discard, INVALID_HANDLE_VALUE);
    std::vector<HANDLE> processes;
    for (int i = 0; i < 8; ++i) {
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = discard;
        startup.hStdError = discard;
        PROCESS_INFORMATION started{};
        // CreateProcessA takes the command line as a buffer that is not const, so each start gets
        // a copy of its own.
        std::string line = command_line;
        ASSERT_TRUE(CreateProcessA(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr,
                                   folder_.c_str(), &startup, &started));
        // Only the process handle is needed for waiting and for the exit status.
        CloseHandle(started.hThread);
        processes.push_back(started.hProcess);
    }
    // Waits for all eight, at most a minute. Running out of time is not checked here; it shows in
    // the statuses below.
    WaitForMultipleObjects(static_cast<DWORD>(processes.size()), processes.data(), TRUE, 60000);
    for (const HANDLE process : processes) {
        // 259 is what Windows reports for a process still running. As the starting value it also
        // makes a failed query count as a failure.
        DWORD status = 259;
        GetExitCodeProcess(process, &status);
        EXPECT_EQ(status, 0u);
        CloseHandle(process);
    }
    CloseHandle(discard);
    EXPECT_EQ(pin({"show", out}).out,
              shown(digest("marked", "CellDB40.dll"), digest("marked", "PartsDB40.dll")));
    // One output and the libraries, nothing else: eight runs and no temporary left. "libs" is
    // there because folders are listed too.
    EXPECT_EQ(scratch_files(),
              (std::vector<std::string>{"CellDB40.dll", "PartsDB40.dll", "libs", "out.exe"}));
}

TEST_F(PinTool, OutputThatCannotBeWrittenLeavesNothing) {
    const std::string libraries = library_folder("libs", {{"CellDB40.dll", "marked"}, {"PartsDB40.dll", "marked"}});
    // A folder stands where the output should go, so the failure comes only when the result is put
    // in place. It must remain a folder, and the temporary must be removed.
    std::filesystem::create_directories(folder_ + "\\taken");
    const auto before = scratch_files();
    const ToolRun run = pin({"pin", libraries, release_tool(), folder_ + "\\taken"});
    EXPECT_EQ(run.status, 73u);
    EXPECT_NE(run.err.find("cannot be written"), std::string::npos) << run.err;
    EXPECT_TRUE(std::filesystem::is_directory(folder_ + "\\taken"));
    EXPECT_EQ(scratch_files(), before);
}

// The help: the usage, then each command of the usage on a line of its
// own, in its order, what it does starting at one column, a longer help
// going on at that column; its last line the program's own options.
TEST_F(PinTool, HelpGivesEachCommandOfTheUsageItsLine) {
    const ToolRun help = pin({"--help"});
    ASSERT_EQ(help.status, 0u);
    std::vector<std::string> lines;
    // Every line has to end in a carriage return and line feed, the last one included; text left
    // over after the last of them fails the assertion.
    for (std::size_t at = 0; at < help.out.size();) {
        const std::size_t end = help.out.find(crlf, at);
        ASSERT_NE(end, std::string::npos) << help.out;
        lines.push_back(help.out.substr(at, end - at));
        at = end + 2;
    }
    ASSERT_GT(lines.size(), 3u);
    const std::string start = "usage: complib-pin ";
    ASSERT_EQ(lines[0].compare(0, start.size(), start), 0) << lines[0];
    std::vector<std::string> syntaxes;
    // Cuts the usage at each " | ", three characters long. For the last command find gives npos,
    // min turns that into the line's end, and the next start lies beyond it, which ends the loop.
    for (std::size_t at = start.size(); at <= lines[0].size();) {
        const std::size_t end = std::min(lines[0].find(" | ", at), lines[0].size());
        syntaxes.push_back(lines[0].substr(at, end - at));
        at = end + 3;
    }
    std::vector<std::string> described;
    std::size_t column = 0;
    // Passes over the usage and the line after it, and stops before the last line, which is
    // checked by itself below.
    for (std::size_t at = 2; at + 1 < lines.size(); ++at) {
        const std::string& line = lines[at];
        // The first three spaces in a row are the gap before the explanation. In "  show TOOL
        // prints" the gap is at 11 and the text at 14. A continuation line begins with the gap, so
        // the same search finds its text too.
        const std::size_t text = line.find_first_not_of(' ', line.find("   ") == std::string::npos ? 0 : line.find("   "));
        ASSERT_NE(text, std::string::npos) << line;
        // 0 means not yet known: the first line sets the column and the later ones must keep to
        // it.
        column = column == 0 ? text : column;
        EXPECT_EQ(text, column) << line;
        // Exactly two spaces of indent mark a command; a deeper indent continues the help above
        // it. What lies between the indent and the gap is the syntax, to be compared with the
        // usage.
        if (line.compare(0, 2, "  ") == 0 && line[2] != ' ') {
            described.push_back(line.substr(2, line.find("   ") - 2));
        }
    }
    EXPECT_EQ(described, syntaxes);
    EXPECT_EQ(lines.back(), "complib-pin --help | --version");
    EXPECT_NE(help.out.find("(by default the complib-dump.exe beside this program)"), std::string::npos);
}

TEST_F(PinTool, CommandLinesItDoesNotKnow) {
    // Too few arguments, too many, an unknown command, and "Show", as command names are matched
    // with their case.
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
    const char* pin;  // nullptr: the pin is taken out
    // Given apart from the text, so that a row can write fewer characters than the string has.
    DWORD length;
};

class ToolWithABadPin : public ToolTest, public ::testing::WithParamInterface<BadPin> {};

// A pin that is missing or malformed matches no file: nothing is loaded.
TEST_P(ToolWithABadPin, RefusesEveryLibrary) {
    const BadPin& bad = GetParam();
    // A copy, because its resources are about to be changed and other tests use the original.
    const std::string tool = copy_file(tool_path(), "complib-dump.exe");
    ASSERT_TRUE(bad.pin == nullptr ? remove_pin(tool, bad.id)
                                   : rewrite_pin(tool, bad.id, bad.pin, bad.length));
    // Runs the mode whose library the damaged pin belongs to. That library is the genuine "full"
    // one, so the pin is the only reason to refuse it.
    const ToolRun run =
        run_program(tool, {bad.id == 101 ? "cell" : "parts", standin_dir(), write_file("library.db", "")});
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, unverified);
    EXPECT_EQ(run.status, 65u);
    EXPECT_EQ(read_trace(), "");

    const ToolRun shown_pins = run_program(pin_program(), {"show", tool});
    // show still reads the tool as a build of complib-dump: it prints its lines, "none" for the
    // bad pin, and ends with 1, not with the 65 of a file it refuses.
    EXPECT_EQ(shown_pins.status, 1u);
    const std::string line = bad.id == 101 ? "CellDB40.dll   none (matches no library)\r\n"
                                           : "PartsDB40.dll  none (matches no library)\r\n";
    EXPECT_NE(shown_pins.out.find(line), std::string::npos) << shown_pins.out;
}

TEST_F(PinTool, ShowRefusesWhatIsNoBuildOfTheTool) {
    // A library, a program that is not the dump tool, and a path with no file: all three are
    // refused alike, with the path first in the message.
    for (const std::string& path : {standin_dir() + "\\CellDB40.dll", pin_program(),
                                    folder_ + "\\none.exe"}) {
        const ToolRun run = pin({"show", path});
        EXPECT_EQ(run.status, 65u) << path;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.rfind("complib-pin: " + path + " ", 0), 0u) << run.err;
    }
}

// BadPin keeps only pointers, so these strings live at namespace scope, stand before the table
// that points into them, and are const.
const std::string full_cell = digest("full", "CellDB40.dll");
const std::string upper_parts = [] {
    std::string text = digest("full", "PartsDB40.dll");
    // toupper is undefined for negative values, hence the step through unsigned char.
    for (char& c : text) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return text;
}();
// The first 64 characters are the right digest, so reading just that many would wrongly find a
// match.
const std::string long_cell = full_cell + "0";

// The malformed rows stay close to a good pin: 63 or 65 characters, the right digest in capitals,
// or the right length with letters that are no hexadecimal digits. Each must be treated just like
// a pin that is absent.
INSTANTIATE_TEST_SUITE_P(
    Pin, ToolWithABadPin,
    ::testing::Values(BadPin{"cell_pin_removed", 101, nullptr, 0},
                      BadPin{"parts_pin_removed", 102, nullptr, 0},
                      BadPin{"one_character_short", 101, full_cell.c_str(), 63},
                      BadPin{"one_character_long", 101, long_cell.c_str(), 65},
                      BadPin{"upper_case", 102, upper_parts.c_str(), 64},
                      BadPin{"not_hexadecimal", 102,
                             "zz05bbbba2c0442468ecfb87219b9cfe1f481419a88fe4cc73daaeaa5665cd5c", 64}),
    [](const ::testing::TestParamInfo<BadPin>& info) { return info.param.name; });

}  // namespace
