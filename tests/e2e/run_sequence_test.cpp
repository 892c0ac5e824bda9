// The run from the command line to the last record: frame, records, limits,
// statuses and the order in which the vendor objects are released.
#include <cstdio>
#include <string>

#include "documents.h"
#include "harness.h"

namespace {


// A cell whose getters all fall back to the stand-in's defaults.
std::string bare_cell(int id, const std::string& json_name) {
    // The name is spliced in verbatim, so callers pass finished JSON with its own quotes and
    // escapes. The description shows what a getter without a script line yields: result -1 and a
    // null value, which do not fail the run.
    return "{\"id\":" + std::to_string(id) + ",\"name\":" + json_name +
           R"(,"description":{"hr":-1,"value":null},"pins":[]})";
}

// As in bare_cell, json_name must already be quoted and escaped. Four getters carry the default -1
// and null, and both lists stay empty.
std::string bare_part(int id, const std::string& json_name) {
    return "{\"id\":" + std::to_string(id) + ",\"name\":" + json_name +
           R"(,"part_name":{"hr":-1,"value":null},"part_label":{"hr":-1,"value":null},)"
           R"("top_cell_name":{"hr":-1,"value":null},"bottom_cell_name":{"hr":-1,"value":null},)"
           R"("properties":[],"symbols":[]})";
}

std::string generated_cell(int id) {
    const std::string n = std::to_string(id);
    return "{\"id\":" + n + ",\"name\":\"C" + n + R"(","description":{"hr":0,"value":"cell )" + n +
           R"("},"pins":[]})";
}

// Cells 1..count of a generated library, comma-separated.
std::string generated_cells(int count) {
    std::string cells;
    for (int id = 1; id <= count; ++id) {
        // The comma goes before each record except the first, so the string can be cut after any
        // record without leaving a trailing comma. The failure tests rely on that.
        cells += (id > 1 ? "," : "") + generated_cell(id);
    }
    return cells;
}

using RunSequence = ToolTest;

TEST_F(RunSequence, EmptyLibraryInBothModes) {
    ToolRun cell = dump("cell", "");
    EXPECT_EQ(cell.out, cell_open + closing(0));
    EXPECT_EQ(cell.err, "");
    EXPECT_EQ(cell.status, 0u);

    ToolRun parts = dump("parts", "");
    EXPECT_EQ(parts.out, parts_open + closing(0));
    EXPECT_EQ(parts.err, "");
    EXPECT_EQ(parts.status, 0u);
}

// Script values belong to an id, not to a position, so the repeated 30 yields the same record
// twice and the closing count is 3. The result 1 for id -7 is positive and therefore still counts
// as success.
TEST_F(RunSequence, RecordsInEnumeratorOrderWithNegativeAndDuplicateIds) {
    const ToolRun run = dump("parts", R"(
records 30 -7 30
GetPartNumber 30 0 "RES-10K"
GetPartNumber -7 1 "X"
)");
    EXPECT_EQ(run.out, parts_open + bare_part(30, "\"RES-10K\"") + "," + bare_part(-7, "\"X\"") +
                           "," + bare_part(30, "\"RES-10K\"") + closing(3));
    EXPECT_EQ(run.status, 0u);
}

TEST_F(RunSequence, NamesAreEscapedAndConvertedFromCodePage1252) {
    const ToolRun run = dump("cell", R"(
records 1 2 3 4 5 6
GetName 1 0 "a\"b\\c"
GetName 2 0 "A\tB"
GetName 3 0 "x\r\ny"
GetName 4 0 "\x7f\xe9\x80/\x01\x1f"
GetName 5 0 null
GetName 6 0 ""
)");
    EXPECT_EQ(run.out, cell_open + bare_cell(1, R"("a\"b\\c")") + "," +
                           bare_cell(2, R"("A\u0009B")") + "," + bare_cell(3, R"("x\u000d\u000ay")") +
                           "," + bare_cell(4, "\"\x7f\xc3\xa9\xe2\x82\xac/\\u0001\\u001f\"") + "," +
                           bare_cell(5, "\"\"") + "," + bare_cell(6, "\"\"") + closing(6));
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0u);
}

TEST_F(RunSequence, ExactlyTheRecordLimitGivesACompleteDocument) {
    const ToolRun run = dump("cell", "generate cells 100000 0\n");
    const std::string expected = cell_open + generated_cells(100000) + closing(100000);
    EXPECT_TRUE(same_document(run.out, expected));
    EXPECT_EQ(run.status, 0u);
}

TEST_F(RunSequence, OneRecordAboveTheLimitLeavesTheDocumentOpen) {
    const ToolRun run = dump("cell", "generate cells 100001 0\n");
    // Record 100001 leaves nothing behind, not even its comma, and the missing closing part marks
    // the document as cut short. The limit has its own status 6 and no error line.
    const std::string expected = cell_open + generated_cells(100000);
    EXPECT_TRUE(same_document(run.out, expected));
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 6u);
    EXPECT_EQ(read_trace(), released_trace("cell", database_path()));
}

// Some megabytes in, past many of the output's blocks: what was written
// before the failure reaches the stream whole and in order.
TEST_F(RunSequence, LateFailureKeepsEveryRecordBeforeIt) {
    const ToolRun run = dump("cell", "generate cells 60000 0\nGetName 59000 -1 \"X\"\n");
    // The getter fails for cell 59000, so 58999 is the last record and no comma follows it.
    const std::string expected = cell_open + generated_cells(58999);
    EXPECT_TRUE(same_document(run.out, expected));
    EXPECT_EQ(run.err, "read failed: Native getter failed\r\n");
    EXPECT_EQ(run.status, 9u);
}

// Names longer than the output's blocks, one before any block is full and
// one while full blocks are being written, each in its place.
TEST_F(RunSequence, NamesLongerThanAnOutputBlockKeepTheirPlace) {
    const std::string first(300000, 'a');
    const std::string second(700000, 'b');
    const ToolRun run = dump("cell", "generate cells 8000 0\nGetName 1 0 \"" + first +
                                         "\"\nGetName 7000 0 \"" + second + "\"\n");
    std::string expected = cell_open;
    for (int id = 1; id <= 8000; ++id) {
        std::string record = generated_cell(id);
        if (id == 1 || id == 7000) {
            const std::string name = "\"C" + std::to_string(id) + "\"";
            // Searching with the quotes included hits only the name value. The description keeps
            // its generated text, such as "cell 7000", because the script overrides GetName alone.
            record.replace(record.find(name), name.size(), "\"" + (id == 1 ? first : second) + "\"");
        }
        expected += (id > 1 ? "," : "") + record;
    }
    expected += closing(8000);
    EXPECT_TRUE(same_document(run.out, expected));
    EXPECT_EQ(run.status, 0u);
}

// The head with the opening bracket is produced before the first step of the enumerator, so it
// appears even though no record was reached.
TEST_F(RunSequence, FailingFirstStepEndsAfterTheRecordsBracket) {
    const ToolRun run = dump("cell", "records 1\nNext 1 -2147467259\n");
    EXPECT_EQ(run.out, cell_open);
    EXPECT_EQ(run.err, "read failed: Native getter failed\r\n");
    EXPECT_EQ(run.status, 9u);
}

TEST_F(RunSequence, FailingStepAfterARecordKeepsThatRecord) {
    // Steps are counted from 1: the first returns part 4, the second fails before part 5 is seen.
    const ToolRun run = dump("parts", "records 4 5\nGetPartNumber 4 0 \"P4\"\nNext 2 -1\n");
    EXPECT_EQ(run.out, parts_open + bare_part(4, "\"P4\""));
    EXPECT_EQ(run.err, "read failed: Native getter failed\r\n");
    EXPECT_EQ(run.status, 9u);
}

// Unlike a failing description, which is only recorded in its hr field, a failing name is fatal.
// Record 2 is dropped whole, along with its comma.
TEST_F(RunSequence, FailingRecordNameGetterEndsTheRun) {
    const ToolRun run = dump("cell", "records 1 2\nGetName 1 0 \"A\"\nGetName 2 -1 \"B\"\n");
    EXPECT_EQ(run.out, cell_open + bare_cell(1, "\"A\""));
    EXPECT_EQ(run.err, "read failed: Native getter failed\r\n");
    EXPECT_EQ(run.status, 9u);
}

// Loading comes before the head is written, so standard output stays empty.
TEST_F(RunSequence, FailingLoaderWritesNothing) {
    const ToolRun run = dump("parts", "Loader -2147024894\n");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "read failed: Native getter failed\r\n");
    EXPECT_EQ(run.status, 9u);
}

TEST_F(RunSequence, NegativeBaseUnitIsWrittenWithTheUntouchedCode) {
    // The dash leaves the output argument untouched, so the -1 in the document is the value it
    // held before the call. A failing base unit is reported, not fatal.
    const ToolRun run = dump("cell", "GetCellDBBaseUnit -2147483648 -\n");
    EXPECT_EQ(run.out,
              R"({"mode":"cell","base_unit_hr":-2147483648,"base_unit_code":-1,"records":[)" +
                  closing(0));
    EXPECT_EQ(run.status, 0u);
}

TEST_F(RunSequence, BaseUnitAsTheLibraryGivesIt) {
    const ToolRun run = dump("cell", "GetCellDBBaseUnit 1 3\n");
    EXPECT_EQ(run.out,
              R"({"mode":"cell","base_unit_hr":1,"base_unit_code":3,"records":[)" + closing(0));
    EXPECT_EQ(run.status, 0u);
}

TEST_F(RunSequence, NullDatabaseObjectGivesStatus3) {
    // Success with a null pointer is told apart from a failing result: status 3 and no error line,
    // against 9 with one. The trace holds only the unload, since there is no object to load with
    // or release.
    const ToolRun run = dump("cell", "", "full", {{"STANDIN_DBPTR", "0,null"}});
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 3u);
    EXPECT_EQ(read_trace(), "unload CellDB40.dll\r\n");
}

TEST_F(RunSequence, ObjectThatCameWithAFailingResultIsNeverReleased) {
    const ToolRun run = dump("parts", "", "full", {{"STANDIN_DBPTR", "-2147467259"}});
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "read failed: Native getter failed\r\n");
    EXPECT_EQ(run.status, 9u);
    EXPECT_EQ(read_trace(), "unload PartsDB40.dll\r\n");
}

TEST_F(RunSequence, NullEnumeratorGivesStatus4) {
    // The database has been loaded by now, so it must be released before its module is unloaded.
    const ToolRun run = dump("cell", "GetCellEnum 0 null\nrecords 1\n");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 4u);
    EXPECT_EQ(read_trace(),
              "Loader 0 " + database_path() + "\r\nRelease CellDB\r\nunload CellDB40.dll\r\n");
}

TEST_F(RunSequence, EnumeratorThatCameWithAFailingResultIsNeverReleased) {
    const ToolRun run = dump("parts", "GetPartEnum -1\n");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "read failed: Native getter failed\r\n");
    EXPECT_EQ(run.status, 9u);
    EXPECT_EQ(read_trace(),
              "Loader 0 " + database_path() + "\r\nRelease PartsDB\r\nunload PartsDB40.dll\r\n");
}

TEST_F(RunSequence, ReleaseOrderOnACompleteDocument) {
    const ToolRun run = dump("parts", "records 1\nGetPartNumber 1 0 \"P\"\n");
    EXPECT_EQ(run.status, 0u);
    EXPECT_EQ(read_trace(), released_trace("parts", database_path()));
}

TEST_F(RunSequence, RunFailureReleasesTheObjectsBeforeItsLineAndFreesTheModuleAfter) {
    // With the error line in the same trace as the releases, their relative order can be compared.
    stderr_into_trace = true;
    const ToolRun run = dump("cell", "records 1\nNext 1 -1\n");
    EXPECT_EQ(run.out, cell_open);
    EXPECT_EQ(run.status, 9u);
    EXPECT_EQ(read_trace(),
              released_trace("cell", database_path(), "read failed: Native getter failed\r\n"));
}

// A small document is written at the end of the run, a large one mostly
// while the records are still being read.
TEST_F(RunSequence, UnwritableStandardOutputIsNoSuccess) {
    for (const char* library : {"generate cells 3 2\n", "generate cells 20000 5\n"}) {
        SCOPED_TRACE(library);
        // Both rounds share one trace path, so the second must start without the first one's
        // lines.
        std::remove(trace_path().c_str());
        // Under Wine, drive Z: maps to the Unix root, so this is /dev/full, where every write
        // fails for lack of space.
        stdout_target = "Z:\\dev\\full";
        const ToolRun run = dump("cell", library);
        EXPECT_EQ(run.err, "write failed: standard output\r\n");
        EXPECT_EQ(run.status, 74u);
        EXPECT_EQ(read_trace(), released_trace("cell", database_path()));
    }
}

// The first failure decides: a write that fails ends the run at once, and a
// failure before it keeps its own status and line.
TEST_F(RunSequence, FailedWriteEndsTheRunBeforeALaterReadFailure) {
    stdout_target = "Z:\\dev\\full";
    const ToolRun run = dump("cell", "generate cells 20000 5\nGetName 19000 -1 \"X\"\n");
    EXPECT_EQ(run.err, "write failed: standard output\r\n");
    EXPECT_EQ(run.status, 74u);
    EXPECT_EQ(read_trace(), released_trace("cell", database_path()));
}

TEST_F(RunSequence, ReadFailureKeepsItsStatusWhenItsLastWriteFails) {
    stdout_target = "Z:\\dev\\full";
    // The document is small enough to be held until the end, so the getter fails first and the
    // later write failure changes neither status nor message.
    const ToolRun run = dump("cell", "records 1\nGetName 1 -1 \"X\"\n");
    EXPECT_EQ(run.err, "read failed: Native getter failed\r\n");
    EXPECT_EQ(run.status, 9u);
}

// A caller that has read enough and closes the pipe: without the stop, the
// walk would go on to the record limit and end with 6.
TEST_F(RunSequence, ClosedPipeEndsTheRunAtOnce) {
    stdout_pipe_closed_after = 100;
    const ToolRun run = dump("cell", "generate cells 100001 0\n");
    // Three cells are more than enough to fill the 100 bytes the reader takes, and the cut may
    // fall inside a record.
    EXPECT_EQ(run.out, (cell_open + generated_cells(3)).substr(0, 100));
    EXPECT_EQ(run.err, "write failed: standard output\r\n");
    EXPECT_EQ(run.status, 74u);
    EXPECT_EQ(read_trace(), released_trace("cell", database_path()));
}

}  // namespace
