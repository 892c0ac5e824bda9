// Libraries that lack an export the run sequence needs, or export it under
// another decoration.
#include <string>

#include "documents.h"
#include "harness.h"

namespace {

// Runs the dump tool on libraries that lack or rename an export and compares standard output,
// standard error and the exit status in full. Each MissingExportCase names a library variant and a
// mode, with the result that run must give; MissingExport hands it to the one parameterised test.
// A last test reads the trace instead, to see what is released when the run ends early.
struct MissingExportCase {
    const char* variant;
    const char* mode;
    // All of standard output, not a part: an empty string also asserts that nothing was printed
    // before the failure.
    const char* out;
    const char* err;
    unsigned long status;
};

// ToolTest is already a gtest fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would add a second Test base.
class MissingExport : public ToolTest, public ::testing::WithParamInterface<MissingExportCase> {};

TEST_P(MissingExport, EndsAsDocumented) {
    const MissingExportCase& expected = GetParam();
    const ToolRun run = dump(expected.mode, "records 1\n", expected.variant);
    EXPECT_EQ(run.out, expected.out);
    EXPECT_EQ(run.err, expected.err);
    EXPECT_EQ(run.status, expected.status);
}

// gtest wants test names of letters, digits and underscores, and no two alike. "cell-without-step"
// becomes "cell_without_step".
std::string test_name(const ::testing::TestParamInfo<MissingExportCase>& info) {
    std::string name = info.param.variant;
    for (char& c : name) {
        if (c == '-') c = '_';
    }
    return name;
}

// A missing name getter ends with status 4 and both streams empty; the other rows end with 9 and a
// line on standard error. Only the base unit row has output, because the document has been started
// by the time that export is needed.
INSTANTIATE_TEST_SUITE_P(
    RunSequence, MissingExport,
    ::testing::Values(
        MissingExportCase{"cell-without-release", "cell", "",
                          "read failed: Missing required exports\r\n", 9},
        MissingExportCase{"cell-without-loader", "cell", "",
                          "read failed: Missing required exports\r\n", 9},
        MissingExportCase{"cell-redecorated-loader", "cell", "",
                          "read failed: Missing required exports\r\n", 9},
        MissingExportCase{"cell-without-database-object", "cell", "",
                          "read failed: GetCellDBPtr\r\n", 9},
        MissingExportCase{"cell-without-enumerator-getter", "cell", "",
                          "read failed: Missing enumerator export\r\n", 9},
        MissingExportCase{"cell-without-step", "cell", "",
                          "read failed: ?Next@EnumCellDBCell@@UAGJKPAHPAK@Z\r\n", 9},
        // The step export is looked for before a missing enumerator getter counts.
        MissingExportCase{"cell-without-enumerator-getter-and-step", "cell", "",
                          "read failed: ?Next@EnumCellDBCell@@UAGJKPAHPAK@Z\r\n", 9},
        MissingExportCase{"cell-without-enumerator-release", "cell", "",
                          "read failed: ?Release@EnumCellDBCell@@UAGKXZ\r\n", 9},
        MissingExportCase{"cell-without-name-getter", "cell", "", "", 4},
        MissingExportCase{"cell-redecorated-name-getter", "cell", "", "", 4},
        MissingExportCase{"cell-without-base-unit", "cell", R"({"mode":"cell")",
                          "read failed: ?GetCellDBBaseUnit@CellDB@@UAGJPAH@Z\r\n", 9},
        MissingExportCase{"parts-without-release", "parts", "",
                          "read failed: Missing required exports\r\n", 9},
        MissingExportCase{"parts-without-loader", "parts", "",
                          "read failed: Missing required exports\r\n", 9},
        MissingExportCase{"parts-without-database-object", "parts", "",
                          "read failed: GetPartsDBPtr\r\n", 9},
        MissingExportCase{"parts-without-enumerator-getter", "parts", "",
                          "read failed: Missing enumerator export\r\n", 9},
        MissingExportCase{"parts-without-step", "parts", "",
                          "read failed: ?Next@EnumPartsDBPart@@UAGJKPAHPAK@Z\r\n", 9},
        MissingExportCase{"parts-without-enumerator-release", "parts", "",
                          "read failed: ?Release@EnumPartsDBPart@@UAGKXZ\r\n", 9},
        MissingExportCase{"parts-without-name-getter", "parts", "", "", 4}),
    test_name);

using MissingNameGetter = ToolTest;

// The silent status 4 must still release what was acquired, in the order of the test's name.
TEST_F(MissingNameGetter, ReleasesTheEnumeratorThenTheDatabaseObject) {
    const ToolRun run = dump("parts", "records 1\n", "parts-without-name-getter");
    EXPECT_EQ(run.status, 4u);
    EXPECT_EQ(read_trace(), released_trace("parts", database_path()));
}

}  // namespace
