// complib-audit check's reports for CI servers, the real program under Wine:
// SARIF and Code Quality on new and baselined findings, the file each
// finding is located in, and several reports from one run, each whole or
// not there.
#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "audit_test.h"

namespace {

// C1 has two pins named P1 (an error); C3 has no pins (a warning).
const std::string old_cells = "generate cells 3 2\nGetPinName 2 0 \"P1\"\nGetPins 3 0 [ ]\n";
// The same with a new error: C2's second pin has an empty name.
const std::string new_cells = old_cells + "GetPinName 4 0 \"\"\n";
// Each part has a property named twice (a warning); PN1 is placed on C1, PN2
// on a cell the library lacks (an error).
const std::string parts = "generate parts 2 2 1 2\nGetPrpName 2 0 \"prop1\"\nGetTopCellName 2 0 \"C9\"\n";

// The opening of the SARIF report up to the start of its rules array. It is compared as a prefix,
// so the rules themselves are left to a separate search.
const std::string sarif_head =
    "{\"$schema\":\"https://docs.oasis-open.org/sarif/sarif/v2.1.0/errata01/os/schemas/sarif-schema-2.1.0.json\","
    "\"version\":\"2.1.0\",\"runs\":[{\"tool\":{\"driver\":{\"name\":\"complib-audit\",\"rules\":[";

// Reads the file in binary mode, so the CR LF line ends stay as written and can be compared byte
// for byte with a run's output. A file that cannot be opened gives an empty string, the same as an
// empty file, so a missing report shows up as a difference from the expected text.
std::string read_whole(const std::string& path) {
    std::string bytes;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        char block[4096];
        // The last block may be shorter than 4096 bytes, so the count that fread returns is
        // appended, not the size of the block; a count of 0 ends the loop.
        for (std::size_t count; (count = std::fread(block, 1, sizeof block, file)) > 0;) {
            bytes.append(block, count);
        }
        std::fclose(file);
    }
    return bytes;
}

// Runs the check with the test's folder as its working directory, so that documents, baselines and
// reports can be given by bare name and the reports locate findings by those same names.
class CheckReportsTest : public AuditTest {
protected:
    ToolRun check(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "check");
        return run_program(audit_path(), arguments, folder_);
    }

    std::string in_folder(const std::string& name) const { return read_whole(folder_ + "\\" + name); }

    // The names directly in the folder, files and subfolders alike, without descending. Compared
    // before and after a run, the set shows a report that appeared or vanished and also any
    // temporary file left behind, but not a change of contents.
    std::set<std::string> names() const {
        std::set<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
            found.insert(entry.path().filename().string());
        }
        return found;
    }

    // The baseline of the old cells, and the new cells beside it.
    void baseline_and_new_cells() {
        // The baseline has to be made before the new cells are saved, because both documents use
        // the name cells.json and the second replaces the first.
        document("cells.json", "cell", old_cells);
        // Status 1 is expected here, since the duplicate pin name in C1 is an error; the baseline
        // is written all the same. A failed ASSERT leaves only this helper, and the calling test
        // goes on.
        ASSERT_EQ(check({"--format", "json", "--output", "base.json", "cells.json"}).status, 1u);
        document("cells.json", "cell", new_cells);
    }
};

// Takes the fingerprints from the JSON report and builds the expected SARIF results around them,
// so the two formats must agree on the fingerprints and on the order of the findings without any
// hash being written into the test.
TEST_F(CheckReportsTest, SarifLocatesEveryFindingAndMarksTheBaselinedOnes) {
    baseline_and_new_cells();
    const ToolRun json = check({"--format", "json", "--baseline", "base.json", "cells.json"});
    const std::vector<std::string> prints = json_strings_of(json.out, "fingerprint");
    // Baselined findings stay in the JSON report, so there are three: C1's duplicate name, C2's
    // empty name and C3's lack of pins, in that order. The test stops on another count because
    // prints[0] to prints[2] are indexed below.
    ASSERT_EQ(prints.size(), 3u) << json.out;

    const ToolRun sarif = check({"--format", "sarif", "--baseline", "base.json", "cells.json"});
    // The empty name in C2 is an error outside the baseline, which is enough for status 1.
    EXPECT_EQ(sarif.status, 1u);
    EXPECT_EQ(sarif.err, "");
    ASSERT_EQ(sarif.out.compare(0, sarif_head.size(), sarif_head), 0) << sarif.out.substr(0, 400);
    // The CR LF on both sides pins the rule to a line of its own, and the comma before the second
    // one shows that another rule follows it.
    EXPECT_NE(sarif.out.find(std::string(crlf) +
                             "{\"id\":\"duplicate-pin-name\",\"shortDescription\":{\"text\":\"Two pins of one cell share "
                             "a name.\"},\"fullDescription\":{\"text\":\"Two pins of one cell with the same name (not "
                             "empty).\"},\"help\":{\"text\":\"Rename a pin.\"},\"defaultConfiguration\":{\"level\":"
                             "\"error\"}}," + crlf),
              std::string::npos);
    const std::string location = "\"locations\":[{\"physicalLocation\":{\"artifactLocation\":{\"uri\":\"cells.json\"},"
                                 "\"region\":{\"startLine\":1}},\"logicalLocations\":[";
    // The whole tail of the report, from the end of the rules to the last line end. The results
    // for C1 and C3 carry a suppression because the old cells already had them; the one for C2
    // ends right after its fingerprint.
    const std::string results =
        std::string("\r\n]}},\"results\":[") + crlf +
        "{\"ruleId\":\"duplicate-pin-name\",\"ruleIndex\":1,\"level\":\"error\",\"message\":{\"text\":\"cell \\\"C1\\\" "
        "has 2 pins named \\\"P1\\\": pins 1, 2\"}," + location +
        "{\"name\":\"C1\",\"kind\":\"object\"},{\"name\":\"pin \\\"P1\\\"\",\"fullyQualifiedName\":\"\\\"C1\\\" / pin "
        "\\\"P1\\\"\",\"kind\":\"element\"}]}],\"partialFingerprints\":{\"complib-audit/v3\":\"" + prints[0] +
        "\"},\"suppressions\":[{\"kind\":\"external\",\"status\":\"accepted\",\"justification\":\"in the baseline\"}]}," +
        crlf +
        "{\"ruleId\":\"empty-pin-name\",\"ruleIndex\":2,\"level\":\"error\",\"message\":{\"text\":\"pin 2 of cell "
        "\\\"C2\\\" has an empty name\"}," + location +
        "{\"name\":\"C2\",\"kind\":\"object\"},{\"name\":\"pin \\\"\\\"\",\"fullyQualifiedName\":\"\\\"C2\\\" / pin \\\"\\\"\","
        "\"kind\":\"element\"}]}],\"partialFingerprints\":{\"complib-audit/v3\":\"" + prints[1] + "\"}}," + crlf +
        "{\"ruleId\":\"cell-without-pins\",\"ruleIndex\":4,\"level\":\"warning\",\"message\":{\"text\":\"cell "
        "\\\"C3\\\" has no pins\"}," + location +
        "{\"name\":\"C3\",\"kind\":\"object\"}]}],\"partialFingerprints\":{\"complib-audit/v3\":\"" + prints[2] +
        "\"},\"suppressions\":[{\"kind\":\"external\",\"status\":\"accepted\",\"justification\":\"in the baseline\"}]}" +
        crlf + "]}]}" + crlf;
    // Without this check a shorter report would make the unsigned subtraction below wrap to a huge
    // position, and substr would throw instead of the test failing with a message.
    ASSERT_GE(sarif.out.size(), results.size());
    EXPECT_EQ(sarif.out.substr(sarif.out.size() - results.size()), results);
}

// An approved finding is a suppression whose justification is the
// approval's reason, and no entry of Code Quality.
TEST_F(CheckReportsTest, AnApprovalIsASuppressionWithItsReason) {
    baseline_and_new_cells();
    // The approval picks its finding by rule and record. The quotes within the reason are there to
    // test that it is escaped again when it reaches the SARIF report.
    write_file("approvals.json",
               R"({"approvals": [{"rule": "empty-pin-name", "record": "C2", "reason": "a \"no connect\" pad"}]})");
    const std::vector<std::string> both = {"--baseline", "base.json", "--approvals", "approvals.json", "cells.json"};
    std::vector<std::string> sarif_arguments = {"--format", "sarif"};
    sarif_arguments.insert(sarif_arguments.end(), both.begin(), both.end());
    const ToolRun sarif = check(sarif_arguments);
    // Two findings are in the baseline and the third is approved, so no error is left to fail the
    // run.
    EXPECT_EQ(sarif.status, 0u) << sarif.err;
    // The justifications come in the order of the findings, C1, C2, C3, which puts the approval's
    // reason in the middle. json_strings_of() keeps escapes, hence the backslashes in the raw
    // string.
    EXPECT_EQ(json_strings_of(sarif.out, "justification"),
              (std::vector<std::string>{"in the baseline", R"(a \"no connect\" pad)", "in the baseline"}));

    std::vector<std::string> quality_arguments = {"--format", "codequality"};
    quality_arguments.insert(quality_arguments.end(), both.begin(), both.end());
    const ToolRun quality = check(quality_arguments);
    // With nothing to report the output is still a JSON array, its brackets on two lines.
    EXPECT_EQ(quality.out, std::string("[") + crlf + "]" + crlf);
    EXPECT_EQ(quality.status, 0u);
}

// A finding of many records names no record: its element alone.
TEST_F(CheckReportsTest, SarifGivesAFindingOfManyRecordsItsMemberAlone) {
    // The getter of cell 1's description fails with -1, which the check reports by member and
    // result instead of by cell.
    document("cells.json", "cell", "generate cells 2 1\nGetDescription 1 -1 null\n");
    const ToolRun sarif = check({"--format", "sarif", "cells.json"});
    // The bracket right before the element's name shows that no entry of kind object comes first,
    // unlike in a finding about one cell.
    EXPECT_NE(sarif.out.find("\"logicalLocations\":[{\"name\":\"description / hr -1\",\"kind\":\"element\"}]}]"),
              std::string::npos)
        << sarif.out;
    // The finding is a warning, and warnings alone leave the status at 0.
    EXPECT_EQ(sarif.status, 0u);
}

TEST_F(CheckReportsTest, CodeQualityHasAnEntryForEachFindingOutsideTheBaseline) {
    baseline_and_new_cells();
    const ToolRun json = check({"--format", "json", "--baseline", "base.json", "cells.json"});
    const std::vector<std::string> prints = json_strings_of(json.out, "fingerprint");
    ASSERT_EQ(prints.size(), 3u) << json.out;
    const ToolRun quality = check({"--format", "codequality", "--baseline", "base.json", "cells.json"});
    // The entire output is compared, so a baselined finding that slipped in would fail the test.
    // prints[1] is the empty name in C2, and an error becomes severity major.
    EXPECT_EQ(quality.out, std::string("[") + crlf +
                               "{\"description\":\"pin 2 of cell \\\"C2\\\" has an empty name\",\"check_name\":"
                               "\"empty-pin-name\",\"fingerprint\":\"" + prints[1] + "\",\"severity\":\"major\","
                               "\"location\":{\"path\":\"cells.json\",\"lines\":{\"begin\":1}}}" + crlf + "]" + crlf);
    EXPECT_EQ(quality.status, 1u);

    // Without the baseline C3's warning gets an entry too, with severity minor. Its fingerprint is
    // the one read from the run with the baseline, so a baseline must not alter fingerprints.
    const ToolRun unsuppressed = check({"--format", "codequality", "cells.json"});
    EXPECT_NE(unsuppressed.out.find("\"check_name\":\"cell-without-pins\",\"fingerprint\":\"" + prints[2] +
                                    "\",\"severity\":\"minor\""),
              std::string::npos)
        << unsuppressed.out;

    // Back to the cells the baseline was made from: each finding is now known, so the array is
    // empty and the status 0 although C1's error is still in the document.
    document("cells.json", "cell", old_cells);
    const ToolRun none = check({"--format", "codequality", "--baseline", "base.json", "cells.json"});
    EXPECT_EQ(none.out, std::string("[") + crlf + "]" + crlf);
    EXPECT_EQ(none.status, 0u);
}

// One command line and where both formats must locate its findings. The two lists run in parallel,
// one place for each finding, and differ in form: a URI is percent-encoded, a path is plain.
struct ArtifactCase {
    const char* name;
    std::vector<std::string> arguments;   // the documents and --artifact
    std::vector<std::string> uris;        // of the SARIF report's findings, in order
    std::vector<std::string> paths;       // of the Code Quality report's
    unsigned long status;
    bool absolute;                        // a SARIF location is an absolute file URI
};

class CheckArtifactTest : public CheckReportsTest, public ::testing::WithParamInterface<ArtifactCase> {};

TEST_P(CheckArtifactTest, LocatesEachDocumentsFindingsInItsArtifact) {
    // The folder must exist before document() saves into it. The space in its name makes the URI
    // differ from the path.
    std::filesystem::create_directory(folder_ + "\\sub dir");
    document("sub dir\\cells.json", "cell", old_cells);
    document("parts.json", "parts", parts);
    for (const auto& [format, key, expected] : {std::make_tuple("sarif", "uri", GetParam().uris),
                                               std::make_tuple("codequality", "path", GetParam().paths)}) {
        SCOPED_TRACE(format);
        std::vector<std::string> arguments = {"--format", format};
        arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
        const ToolRun run = check(arguments);
        // An absolute location needs the run's working directory, GitHub's repository root, after the results.
        const std::size_t invocations = run.out.find(",\"invocations\":");
        EXPECT_EQ(json_strings_of(run.out.substr(0, invocations), key), expected) << run.err;
        EXPECT_EQ(run.status, GetParam().status);
        if (std::string(format) == "sarif") {
            std::string working = "file:///" + folder_ + "/";
            std::replace(working.begin(), working.end(), '\\', '/');
            // Checks both ways: the part must be there, and close the report, when a location is
            // absolute, and must be absent when none is.
            EXPECT_EQ(invocations == std::string::npos ? "" : run.out.substr(invocations),
                      GetParam().absolute ? ",\"invocations\":[{\"executionSuccessful\":true,\"workingDirectory\":"
                                            "{\"uri\":\"" + working + "\"}}]}]}" + crlf
                                          : "");
        }
    }
}

const std::string cells_uri = "sub%20dir/cells.json";
const std::string cells_path = "sub dir/cells.json";
// What libs\cells 100%.db becomes in a URI: the backslash turns into a slash, the space into %20
// and the percent sign into %25.
const std::string cells_db = "libs/cells%20100%25.db";
// The findings are not grouped by document: those of the cells stand both before and after those
// of the parts. With the parts document alone there are no cells to look C9 up in, so that error
// is gone and two warnings remain, with status 0.
const ArtifactCase artifact_cases[] = {
    {"the_documents_paths", {"sub dir\\cells.json", "parts.json"},
     {cells_uri, cells_uri, "parts.json", "parts.json", "parts.json", cells_uri, cells_uri},
     {cells_path, cells_path, "parts.json", "parts.json", "parts.json", cells_path, cells_path}, 1, false},
    {"an_artifact_for_each_document",
     {"--artifact", "libs\\cells 100%.db", "sub dir\\cells.json", "--artifact", "C:\\libs\\parts.db", "parts.json"},
     {cells_db, cells_db, "file:///C:/libs/parts.db", "file:///C:/libs/parts.db", "file:///C:/libs/parts.db", cells_db,
      cells_db},
     {"libs/cells 100%.db", "libs/cells 100%.db", "C:/libs/parts.db", "C:/libs/parts.db", "C:/libs/parts.db",
      "libs/cells 100%.db", "libs/cells 100%.db"},
     1, true},
    {"the_parts_document_alone", {"--artifact", "libs/parts.db", "parts.json"}, {"libs/parts.db", "libs/parts.db"},
     {"libs/parts.db", "libs/parts.db"}, 0, false},
};

// The case's name becomes part of the test's name, so it must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Artifacts, CheckArtifactTest, ::testing::ValuesIn(artifact_cases),
                         [](const ::testing::TestParamInfo<ArtifactCase>& info) { return info.param.name; });

// Standard input has no path: its document's findings lie in its --artifact.
TEST_F(CheckReportsTest, LocatesADocumentFromStandardInputInItsArtifact) {
    document("cells.json", "cell", old_cells);
    stdin_source = document("parts.json", "parts", parts);
    // Artifacts and documents are paired by position, even with both artifacts first: cells.db
    // goes to cells.json and parts.db to the document read from standard input.
    const ToolRun sarif = check({"--format", "sarif", "--artifact", "cells.db", "--artifact", "parts.db", "cells.json",
                                 "-"});
    EXPECT_EQ(json_strings_of(sarif.out, "uri"), (std::vector<std::string>{"cells.db", "cells.db", "parts.db",
                                                                          "parts.db", "parts.db", "cells.db",
                                                                          "cells.db"}));
    EXPECT_EQ(sarif.status, 1u);
}

// Every format and its file, the text report going to standard output.
const std::vector<std::pair<std::string, std::string>> file_reports = {
    {"json", "check.json"}, {"junit", "check.xml"}, {"sarif", "check.sarif"}, {"codequality", "quality.json"},
    {"html", "check.html"}};

// Compares a single run that writes six reports with a run for each format, so that making one
// report cannot disturb another.
TEST_F(CheckReportsTest, EachReportOfOneRunIsTheReportOfARunOfItsOwn) {
    baseline_and_new_cells();
    document("parts.json", "parts", parts);
    std::vector<std::string> arguments = {"--baseline", "base.json", "cells.json", "parts.json"};
    for (const auto& [format, file] : file_reports) {
        arguments.insert(arguments.end(), {"--format", format, "--output", file});
    }
    // The text format is given no --output, so it goes to standard output; it must equal the
    // output of a run without any --format, text being the default.
    arguments.insert(arguments.end(), {"--format", "text"});
    const ToolRun all = check(arguments);
    EXPECT_EQ(all.err, "");
    EXPECT_EQ(all.status, 1u);
    EXPECT_EQ(all.out, check({"--baseline", "base.json", "cells.json", "parts.json"}).out);
    for (const auto& [format, file] : file_reports) {
        SCOPED_TRACE(format);
        const ToolRun alone = check({"--format", format, "--baseline", "base.json", "cells.json", "parts.json"});
        ASSERT_EQ(alone.status, 1u);
        EXPECT_EQ(in_folder(file), alone.out);
    }
    // An --output before any --format goes with the first.
    EXPECT_EQ(check({"--output", "first.json", "--format", "json", "--format", "sarif", "--output", "second.sarif",
                     "--baseline", "base.json", "cells.json", "parts.json"})
                  .status,
              1u);
    // These files are compared with those of the first run, which the loop above has already
    // matched to reports made alone.
    EXPECT_EQ(in_folder("first.json"), in_folder("check.json"));
    EXPECT_EQ(in_folder("second.sarif"), in_folder("check.sarif"));
}

// A report that cannot be made or written, wherever it stands among them,
// ends the run before any report is put in place.
TEST_F(CheckReportsTest, AReportThatCannotBeWrittenLeavesEveryFileAsItWas) {
    document("cells.json", "cell", new_cells);
    // A file already under a report's name: it must survive with its contents, which names()
    // cannot see and the last check of each round therefore reads.
    write_file("check.json", "an earlier report");
    const std::set<std::string> before = names();
    for (std::size_t bad = 0; bad < file_reports.size(); ++bad) {
        SCOPED_TRACE(bad);
        std::vector<std::string> arguments = {"cells.json", "--format", "text"};
        for (std::size_t at = 0; at < file_reports.size(); ++at) {
            // In each round one report is sent to a folder that does not exist, and the others to
            // good paths. With bad at 1 the junit report goes to no-folder\check.xml, after json
            // and before sarif, codequality and html.
            const std::string file = at == bad ? "no-folder\\" + file_reports[at].second : file_reports[at].second;
            arguments.insert(arguments.end(), {"--format", file_reports[at].first, "--output", file});
        }
        const ToolRun run = check(arguments);
        EXPECT_EQ(run.err, "complib-audit: write failed: no-folder\\" + file_reports[bad].second + crlf);
        // The text report needs no file and comes first among the formats, yet it must be held
        // back as well.
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.status, 74u);
        EXPECT_EQ(names(), before);
        EXPECT_EQ(in_folder("check.json"), "an earlier report");
    }
}

// Once all are whole, the reports are put in place in their order: a file
// that cannot take its report (a folder) stops the reports after it, and
// those before it stay in place, whole.
TEST_F(CheckReportsTest, AReportThatCannotBePutInPlaceStopsTheReportsAfterIt) {
    document("cells.json", "cell", new_cells);
    std::filesystem::create_directory(folder_ + "\\report");
    // The expected report, taken from a run of its own before any --output is used.
    const std::string json = check({"--format", "json", "cells.json"}).out;

    const ToolRun last = check({"--format", "json", "--output", "check.json", "--format", "sarif", "--output",
                                "report", "--format", "text", "cells.json"});
    EXPECT_EQ(last.err, std::string("complib-audit: write failed: report") + crlf);
    // The text report comes after the one that fails, so standard output stays empty, while
    // check.json, which comes before it, is in place.
    EXPECT_EQ(last.out, "");
    EXPECT_EQ(last.status, 74u);
    EXPECT_EQ(in_folder("check.json"), json);

    const std::set<std::string> before = names();
    // The same failure with the order turned round: the folder comes first, so other.json must not
    // appear, nor any temporary file of either report.
    const ToolRun first = check({"--format", "sarif", "--output", "report", "--format", "json", "--output",
                                 "other.json", "cells.json"});
    EXPECT_EQ(first.err, std::string("complib-audit: write failed: report") + crlf);
    EXPECT_EQ(first.status, 74u);
    EXPECT_EQ(names(), before);
}

}  // namespace
