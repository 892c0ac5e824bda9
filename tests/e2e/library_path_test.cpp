// The library folder as the caller names it: relative to the current
// directory, wherever the tool itself lies, and on the DLL search path for
// the libraries the library loads.
#include <filesystem>
#include <string>

#include "documents.h"
#include "harness.h"

namespace {

const char one_cell[] = "records 1\nGetName 1 0 \"R1\"\n";
const std::string one_cell_document =
    cell_open + R"({"id":1,"name":"R1","description":{"hr":-1,"value":null},"pins":[]})" +
    closing(1);

struct RelativeFolder {
    const char* name;
    const char* working_folder;  // below the scratch folder
    const char* library_folder;  // as the caller passes it
};

// The tool in tool\, the pinned library in work\libs\, and decoys that say
// when they are loaded where the loader looks for a relative path: beside
// the tool, and in libs\ beside it.
class RelativeLibraryFolder : public ToolTest,
                              public ::testing::WithParamInterface<RelativeFolder> {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        const std::string decoy = standin_dir("cell-announcing-load") + "\\CellDB40.dll";
        tool_ = copy_file(tool_path(), "tool\\complib-dump.exe");
        copy_file(decoy, "tool\\CellDB40.dll");
        copy_file(decoy, "tool\\libs\\CellDB40.dll");
        copy_file(standin_dir() + "\\CellDB40.dll", "work\\libs\\CellDB40.dll");
        std::filesystem::create_directories(folder_ + "\\work\\sub");
    }

    std::string tool_;
};

TEST_P(RelativeLibraryFolder, LoadsThePinnedLibraryItNames) {
    const std::string database = write_file("library.db", one_cell);
    const ToolRun run = run_program(tool_, {"cell", GetParam().library_folder, database},
                                    folder_ + "\\" + GetParam().working_folder);
    EXPECT_EQ(run.out, one_cell_document);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0u);
    EXPECT_EQ(read_trace(), released_trace("cell", database)) << "no decoy may be loaded";
}

INSTANTIATE_TEST_SUITE_P(
    LibraryFolder, RelativeLibraryFolder,
    ::testing::Values(RelativeFolder{"folder_below", "work", "libs"},
                      RelativeFolder{"dot_first", "work", ".\\libs"},
                      RelativeFolder{"trailing_backslash", "work", "libs\\"},
                      RelativeFolder{"current_folder", "work\\libs", "."},
                      RelativeFolder{"parent_folder", "work\\sub", "..\\libs"}),
    [](const ::testing::TestParamInfo<RelativeFolder>& info) { return info.param.name; });

// A library whose companion DLL lies in its folder only: it imports it, or
// its Loader loads it by its bare name (or fails, tracing why).
class CompanionInTheLibraryFolder : public ToolTest,
                                    public ::testing::WithParamInterface<const char*> {
protected:
    std::string library_folder() const { return standin_dir(GetParam()); }
    std::string tool_variant() const { return std::string(GetParam()) + "-tool"; }
};

// The tool lies in another folder than the library and its companion DLL.
TEST_P(CompanionInTheLibraryFolder, IsFound) {
    const std::string database = write_file("library.db", one_cell);
    const ToolRun run = ToolTest::run({"cell", library_folder(), database}, {}, tool_variant());
    EXPECT_EQ(run.out, one_cell_document);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0u);
    EXPECT_EQ(read_trace(), released_trace("cell", database));
}

// A DLL of the same name beside the tool comes first in the usual search; the
// library's own folder must.
TEST_P(CompanionInTheLibraryFolder, BesideTheToolIsNeverLoaded) {
    const std::string tool = copy_file(tool_path(tool_variant()), "tool\\complib-dump.exe");
    copy_file(standin_dir("decoy-companion") + "\\StandinCompanion.dll", "tool\\StandinCompanion.dll");
    const std::string database = write_file("library.db", one_cell);
    const ToolRun run = run_program(tool, {"cell", library_folder(), database});
    EXPECT_EQ(run.out, one_cell_document);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0u);
    EXPECT_EQ(read_trace(), released_trace("cell", database)) << "the decoy was loaded";
}

INSTANTIATE_TEST_SUITE_P(LibraryFolderOnSearchPath, CompanionInTheLibraryFolder,
                         ::testing::Values("cell-with-companion", "cell-loading-companion"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param) == "cell-with-companion" ? "imported"
                                                                                     : "loaded_by_name";
                         });

using LibraryFolderOnSearchPath = ToolTest;

// "D:" is the current folder of drive D, not its root.
TEST_F(LibraryFolderOnSearchPath, BareDriveNamesItsCurrentFolder) {
    copy_file(standin_dir() + "\\CellDB40.dll", "work\\CellDB40.dll");
    const std::string database = write_file("library.db", one_cell);
    const std::string drive = folder_.substr(0, 2);
    const ToolRun run = run_program(tool_path(), {"cell", drive, database}, folder_ + "\\work");
    EXPECT_EQ(run.out, one_cell_document);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0u);
}

}  // namespace
