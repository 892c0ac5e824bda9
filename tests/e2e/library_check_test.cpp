// Only the library build the tool is pinned to is loaded; anything else ends
// the run before any vendor code runs.
#include <windows.h>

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
    void copy_library(const std::string& library, const std::string& name, bool change_a_byte) {
        std::string bytes = read_binary_file(standin_dir() + "\\" + library);
        ASSERT_GT(bytes.size(), 1024u);
        if (change_a_byte) {
            bytes[bytes.size() - 1] ^= 0x01;  // in the padding: still a loadable library
        }
        write_file(name, bytes);
    }

    ToolRun dump_from_scratch_folder(const std::string& mode) {
        std::ofstream(database_path(), std::ios::binary) << "";
        return run({mode, folder_, database_path()});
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

}  // namespace
