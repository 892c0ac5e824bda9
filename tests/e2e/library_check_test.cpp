// Only the library build the tool is pinned to is loaded; anything else ends
// the run before any vendor code runs.
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "documents.h"
#include "harness.h"

namespace {

const char unverified[] = "Unverified DLL ABI: SHA256 does not match the validated EE7.9.5 library.\r\n";

class LibraryCheck : public ToolTest {
protected:
    // Copies a stand-in library into the scratch folder under `name`,
    // optionally with one byte changed.
    void copy_library(const std::string& library, const std::string& name, bool change_a_byte,
                      const std::string& variant = "full") {
        std::string bytes = read_binary_file(standin_dir(variant) + "\\" + library);
        ASSERT_GT(bytes.size(), 1024u);
        if (change_a_byte) {
            bytes[bytes.size() - 1] ^= 0x01;  // in the padding: still a loadable library
        }
        write_file(name, bytes);
    }

    ToolRun dump_from_scratch_folder(const std::string& mode,
                                     const std::string& tool_variant = "full") {
        std::ofstream(database_path(), std::ios::binary) << "";
        return run({mode, folder_, database_path()}, {}, tool_variant);
    }

    void expect_refused(const ToolRun& run) {
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, unverified);
        EXPECT_EQ(run.status, 65u);
        EXPECT_EQ(read_trace(), "") << "the library must not be loaded";
    }
};

TEST_F(LibraryCheck, MissingLibraryFileIsUnverifiedRatherThanUnloadable) {
    expect_refused(dump_from_scratch_folder("cell"));
}

TEST_F(LibraryCheck, EmptyFolderArgumentNamesALibraryAtTheRootOfTheDrive) {
    const ToolRun run = ToolTest::run({"parts", "", write_file("library.db", "")});
    expect_refused(run);
}

TEST_F(LibraryCheck, LibraryWithOneByteChangedIsRefused) {
    copy_library("CellDB40.dll", "CellDB40.dll", true);
    expect_refused(dump_from_scratch_folder("cell"));
}

TEST_F(LibraryCheck, OtherModesLibraryIsRefused) {
    copy_library("CellDB40.dll", "PartsDB40.dll", false);
    expect_refused(dump_from_scratch_folder("parts"));
}

TEST_F(LibraryCheck, PinnedLibraryLoadsFromAnyFolder) {
    copy_library("PartsDB40.dll", "PartsDB40.dll", false);
    const ToolRun run = dump_from_scratch_folder("parts");
    EXPECT_EQ(run.out, parts_open + closing(0));
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0u);
}

TEST_F(LibraryCheck, VerifiedFileThatIsNoLibraryGivesStatus2) {
    const ToolRun run = dump("cell", "", "not-a-library");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 2u);
}

TEST_F(LibraryCheck, ToolPinnedToAVariantRefusesTheFullLibrary) {
    const ToolRun run = ToolTest::run({"cell", standin_dir(), write_file("library.db", "")}, {},
                                      "cell-without-base-unit");
    expect_refused(run);
}

TEST_F(LibraryCheck, LibraryThatOpensButCannotBeReadIsRefused) {
    const std::string folder = fixture_dir("unreadable");
    expect_refused(run_program(folder + "\\complib-dump.exe",
                               {"cell", folder, write_file("library.db", "")}));
}

TEST_F(LibraryCheck, LibraryOpenForWritingElsewhereIsRefused) {
    copy_library("CellDB40.dll", "CellDB40.dll", false);
    const std::string library = folder_ + "\\CellDB40.dll";
    const HANDLE writer = CreateFileA(library.c_str(), GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    expect_refused(dump_from_scratch_folder("cell"));
    CloseHandle(writer);
}

// The loader maps another file than the one checked and held: that module is
// freed with nothing of it called but its entry point.
TEST_F(LibraryCheck, LoadedModuleThatIsNotTheCheckedFileIsRefused) {
    copy_library("CellDB40.dll", "CellDB40.dll", false);
    std::filesystem::create_directory(folder_ + "\\decoy");
    copy_library("CellDB40.dll", "decoy\\CellDB40.dll", false, "cell-announcing-load");
    const ToolRun run = dump_from_scratch_folder("cell", "decoy-loading-tool");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, unverified);
    EXPECT_EQ(run.status, 65u);
    EXPECT_EQ(read_trace(), "load " + folder_ + "\\decoy\\CellDB40.dll\r\nunload CellDB40.dll\r\n");
}

// The library, as it is loaded, tries to write and rename its own file: the
// file checked is the file loaded. Once the run is over, writing, renaming
// and deleting it all work.
TEST_F(LibraryCheck, NothingCanReplaceTheLibraryUntilItIsLoaded) {
    copy_library("CellDB40.dll", "CellDB40.dll", false, "cell-probing-its-file");
    const ToolRun run = dump_from_scratch_folder("cell", "cell-probing-its-file");
    EXPECT_EQ(run.out, cell_open + closing(0));
    EXPECT_EQ(run.status, 0u) << run.err;
    // The error mode keeps Windows from showing a message box to an unattended caller.
    EXPECT_EQ(read_trace(), "own file: write denied, rename denied; error mode 0x8003\r\n" +
                                released_trace("cell", database_path()));

    const std::string library = folder_ + "\\CellDB40.dll";
    const HANDLE writer = CreateFileA(library.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(writer, INVALID_HANDLE_VALUE) << "the run left the library open";
    CloseHandle(writer);
    EXPECT_TRUE(MoveFileA(library.c_str(), (library + ".moved").c_str()));
    EXPECT_TRUE(DeleteFileA((library + ".moved").c_str()));
}

}  // namespace
