// complib-audit diff --parts on documents the tool dumps from stand-in
// databases: which parts each changed or removed cell reaches, in the text
// and JSON reports, byte for byte, and what it refuses.
#include <string>
#include <vector>

#include "audit_test.h"

namespace {

// Three cells, without their records line: a case's lines of each document
// are its records line, then lines that replace the cells' lines of the same
// method and id.
const std::string cells = R"(GetName 1 0 "R0603"
GetDescription 1 0 "Chip resistor"
GetPins 1 0 [11 12]
GetPinName 11 0 "1"
GetPinName 12 0 "2"
GetPinLocation 11 0 -775 0
GetPinLocation 12 0 775 0
GetName 2 0 "SOT23"
GetDescription 2 0 "Transistor"
GetPins 2 0 [21]
GetPinName 21 0 "1"
GetPinLocation 21 0 0 -950
GetName 3 0 "C0805"
GetPins 3 0 [31]
GetPinName 31 0 "1"
GetPinLocation 31 0 0 0
)";
const std::string all_cells = "records 1 2 3\n";

// R0603 is placed by two parts on top and one on the bottom; SOT23 by a
// part on both sides and by that bottom's part on top; C0805 by none. A
// part whose top cell's getter failed places nothing.
const std::string parts = R"(records 40 41 42 43 44
GetPartNumber 40 0 "RES-10K"
GetTopCellName 40 0 "R0603"
GetBottomCellName 40 0 ""
GetPartNumber 41 0 "RES-1K"
GetTopCellName 41 0 "R0603"
GetBottomCellName 41 0 ""
GetPartNumber 42 0 "LED-PAIR"
GetTopCellName 42 0 "SOT23"
GetBottomCellName 42 0 "R0603"
GetPartNumber 43 0 "NPN"
GetTopCellName 43 0 "SOT23"
GetBottomCellName 43 0 "SOT23"
GetPartNumber 44 0 "BROKEN"
GetTopCellName 44 -2147467259 null
GetBottomCellName 44 0 ""
)";

// Seven parts more on C0805, past what the text names.
const std::string many_parts = R"(records 50 51 52 53 54 55 56
GetPartNumber 50 0 "CAP-A"
GetPartNumber 51 0 "CAP-B"
GetPartNumber 52 0 "CAP-C"
GetPartNumber 53 0 "CAP-D"
GetPartNumber 54 0 "CAP-E"
GetPartNumber 55 0 "CAP-F"
GetPartNumber 56 0 "CAP-\"G\""
GetTopCellName 50 0 "C0805"
GetTopCellName 51 0 "C0805"
GetTopCellName 52 0 "C0805"
GetTopCellName 53 0 "C0805"
GetTopCellName 54 0 "C0805"
GetTopCellName 55 0 "C0805"
GetTopCellName 56 0 "C0805"
)";

struct ImpactCase {
    const char* name;
    std::string old_lines;
    std::string new_lines;
    std::string part_lines;
    std::string report;  // text, LF line ends here
    unsigned status;
};

void PrintTo(const ImpactCase& impact_case, std::ostream* out) {
    *out << impact_case.name;
}

const ImpactCase impact_cases[] = {
    {"the_same_documents_affect_nothing", all_cells, all_cells, "",
     "0 added, 0 removed, 0 changed, 0 renumbered; 0 breaking; 0 parts affected\n", 0},
    {"a_cell_placed_by_three_parts_on_top_and_bottom", all_cells, all_cells + "GetPinLocation 12 0 800 0\n", "",
     R"(0 added, 0 removed, 1 changed, 0 renumbered; 1 breaking; 3 parts affected
changed "R0603" / pin "2" / xy_raw: [775, 0] (hr 0) -> [800, 0] (hr 0) [breaking]
placed "R0603" by 3 parts, affected: "RES-10K", "RES-1K", "LED-PAIR"
)",
     1},
    {"a_removed_cell_affects_its_parts", all_cells, "records 1 3\n", "",
     R"(0 added, 1 removed, 0 changed, 0 renumbered; 1 breaking; 2 parts affected
removed "SOT23" (id 2) [breaking]
placed "SOT23" by 2 parts, affected: "LED-PAIR", "NPN"
)",
     1},
    {"a_cell_placed_by_none_affects_nothing", all_cells, all_cells + "GetPinName 31 0 \"2\"\n", "",
     R"(1 added, 1 removed, 0 changed, 0 renumbered; 1 breaking; 0 parts affected
added "C0805" / pin "2" (id 31)
removed "C0805" / pin "1" (id 31) [breaking]
placed "C0805" by no part
)",
     1},
    {"a_part_placing_the_cell_on_both_sides_is_one_part", all_cells, all_cells + "GetPinLocation 21 0 0 -900\n",
     "GetTopCellName 42 0 \"R0805\"\n",
     R"(0 added, 0 removed, 1 changed, 0 renumbered; 1 breaking; 1 part affected
changed "SOT23" / pin "1" / xy_raw: [0, -950] (hr 0) -> [0, -900] (hr 0) [breaking]
placed "SOT23" by 1 part, affected: "NPN"
)",
     1},
    {"changes_that_do_not_break_affect_no_part", all_cells, all_cells + "GetDescription 1 0 \"Resistor\"\nGetPins 2 0 [22]\n"
     "GetPinName 22 0 \"1\"\nGetPinLocation 22 0 0 -950\n", "",
     R"(0 added, 0 removed, 1 changed, 1 renumbered; 0 breaking; 0 parts affected
changed "R0603" / description: "Chip resistor" (hr 0) -> "Resistor" (hr 0)
placed "R0603" by 3 parts: "RES-10K", "RES-1K", "LED-PAIR"
renumbered "SOT23" / pin "1" / id: 21 -> 22
placed "SOT23" by 2 parts: "LED-PAIR", "NPN"
)",
     1},
    // LED-PAIR places both cells: one part of the four, counted once.
    {"a_part_that_two_breaking_cells_reach_is_counted_once", all_cells,
     all_cells + "GetPinLocation 11 0 -800 0\nGetPinLocation 12 0 800 0\nGetPinLocation 21 0 0 -900\n", "",
     R"(0 added, 0 removed, 3 changed, 0 renumbered; 3 breaking; 4 parts affected
changed "R0603" / pin "1" / xy_raw: [-775, 0] (hr 0) -> [-800, 0] (hr 0) [breaking]
changed "R0603" / pin "2" / xy_raw: [775, 0] (hr 0) -> [800, 0] (hr 0) [breaking]
placed "R0603" by 3 parts, affected: "RES-10K", "RES-1K", "LED-PAIR"
changed "SOT23" / pin "1" / xy_raw: [0, -950] (hr 0) -> [0, -900] (hr 0) [breaking]
placed "SOT23" by 2 parts, affected: "LED-PAIR", "NPN"
)",
     1},
    // A breaking change after one that does not still marks the cell's parts.
    {"a_cell_breaks_by_any_of_its_changes", all_cells, all_cells + "GetDescription 1 0 \"Resistor\"\nGetPinName 12 0 \"B\"\n",
     "",
     R"(1 added, 1 removed, 1 changed, 0 renumbered; 1 breaking; 3 parts affected
changed "R0603" / description: "Chip resistor" (hr 0) -> "Resistor" (hr 0)
added "R0603" / pin "B" (id 12)
removed "R0603" / pin "2" (id 12) [breaking]
placed "R0603" by 3 parts, affected: "RES-10K", "RES-1K", "LED-PAIR"
)",
     1},
    {"an_added_cell_has_no_impact_though_a_part_places_it", all_cells,
     "records 1 2 3 4\nGetName 4 0 \"NEW\"\n", "GetBottomCellName 40 0 \"NEW\"\n",
     R"(1 added, 0 removed, 0 changed, 0 renumbered; 0 breaking; 0 parts affected
added "NEW" (id 4)
)",
     1},
    {"the_text_names_five_parts_and_counts_the_rest", all_cells, all_cells + "GetPinLocation 31 0 1 1\n", many_parts,
     R"(0 added, 0 removed, 1 changed, 0 renumbered; 1 breaking; 7 parts affected
changed "C0805" / pin "1" / xy_raw: [0, 0] (hr 0) -> [1, 1] (hr 0) [breaking]
placed "C0805" by 7 parts, affected: "CAP-A", "CAP-B", "CAP-C", "CAP-D", "CAP-E" and 2 more
)",
     1},
    // Each record of a repeated name has its own impact, under its path;
    // the first lists the name's parts, the others, the removed one too,
    // refer to it. A name that no part places has no list to refer to.
    {"records_of_one_name_list_their_parts_once",
     "records 1 2 3 5 6 7\nGetName 5 0 \"R0603\"\nGetName 6 0 \"R0603\"\nGetName 7 0 \"C0805\"\n",
     "records 1 2 3 5 7\nGetName 5 0 \"R0603\"\nGetName 7 0 \"C0805\"\nGetDescription 1 0 \"Resistor\"\n"
     "GetDescription 5 0 \"Other\"\nGetDescription 3 0 \"Cap\"\nGetDescription 7 0 \"Cap\"\n",
     "",
     R"(0 added, 1 removed, 4 changed, 0 renumbered; 1 breaking; 3 parts affected
changed "R0603" #1 / description: "Chip resistor" (hr 0) -> "Resistor" (hr 0) [ambiguous key]
placed "R0603" #1 by 3 parts: "RES-10K", "RES-1K", "LED-PAIR"
changed "C0805" #1 / description: null (hr -1) -> "Cap" (hr 0) [ambiguous key]
placed "C0805" #1 by no part
changed "R0603" #2 / description: null (hr -1) -> "Other" (hr 0) [ambiguous key]
placed "R0603" #2 by 3 parts: listed at "R0603" #1
changed "C0805" #2 / description: null (hr -1) -> "Cap" (hr 0) [ambiguous key]
placed "C0805" #2 by no part
removed "R0603" #3 (id 6) [breaking] [ambiguous key]
placed "R0603" #3 by 3 parts, affected: listed at "R0603" #1
)",
     1},
    // A part number given twice is one part; a part placing no changed cell
    // is none of the impact.
    {"a_part_number_given_twice_is_one_part", all_cells, all_cells + "GetPinLocation 12 0 800 0\n",
     "records 45 46\nGetPartNumber 45 0 \"RES-1K\"\nGetTopCellName 45 0 \"R0603\"\nGetBottomCellName 45 0 \"\"\n"
     "GetPartNumber 46 0 \"SPARE\"\nGetTopCellName 46 0 \"C0805\"\nGetBottomCellName 46 0 \"\"\n",
     R"(0 added, 0 removed, 1 changed, 0 renumbered; 1 breaking; 3 parts affected
changed "R0603" / pin "2" / xy_raw: [775, 0] (hr 0) -> [800, 0] (hr 0) [breaking]
placed "R0603" by 3 parts, affected: "RES-10K", "RES-1K", "LED-PAIR"
)",
     1},
};

class DiffImpact : public AuditTest, public ::testing::WithParamInterface<ImpactCase> {};

TEST_P(DiffImpact, NamesThePartsEachChangedCellReaches) {
    const ImpactCase& impact_case = GetParam();
    const auto cell_document = [](const std::string& lines) {
        const std::size_t records_end = lines.find('\n') + 1;
        return lines.substr(0, records_end) + cells + lines.substr(records_end);
    };
    const std::string old_path = document("old.json", "cell", cell_document(impact_case.old_lines));
    const std::string new_path = document("new.json", "cell", cell_document(impact_case.new_lines));
    const std::string parts_path = document("parts.json", "parts", parts + impact_case.part_lines);
    const ToolRun run = audit({"diff", old_path, new_path, "--parts", parts_path});
    EXPECT_EQ(run.out, text_lines(impact_case.report));
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, impact_case.status);
}

INSTANTIATE_TEST_SUITE_P(Pairs, DiffImpact, ::testing::ValuesIn(impact_cases),
                         [](const ::testing::TestParamInfo<ImpactCase>& info) { return info.param.name; });

// The JSON report lists every part, the cells in the order of their
// changes, a cell placed by none with an empty list.
TEST_F(AuditTest, JsonReportListsEveryPartOfEachChangedCell) {
    const std::string old_path = document("old.json", "cell", all_cells + cells);
    const std::string new_path = document(
        "new.json", "cell", "records 1 3\n" + cells + "GetDescription 1 0 \"Resistor\"\nGetPinLocation 31 0 1 1\n");
    const std::string parts_path = document("parts.json", "parts", parts + many_parts);
    const ToolRun run = audit({"diff", "--format", "json", "--parts", parts_path, old_path, new_path});
    EXPECT_EQ(run.out,
              R"({"report":"complib-audit diff","mode":"cell","summary":{"added":0,"removed":1,"changed":2,)"
              R"("renumbered":0,"breaking":2,"affected_parts":9},"changes":[)"
              R"({"kind":"changed","record":"R0603","path":"\"R0603\" / description","breaking":false,)"
              R"("ambiguous":false,"old":{"hr":0,"value":"Chip resistor"},"new":{"hr":0,"value":"Resistor"}},)"
              R"({"kind":"changed","record":"C0805","path":"\"C0805\" / pin \"1\" / xy_raw","breaking":true,)"
              R"("ambiguous":false,"old":{"hr":0,"value":[0,0]},"new":{"hr":0,"value":[1,1]}},)"
              R"({"kind":"removed","record":"SOT23","path":"\"SOT23\"","breaking":true,"ambiguous":false,)"
              R"("old":2,"new":null}],"impact":[)"
              R"({"record":"R0603","path":"\"R0603\"","affected":false,"parts":["RES-10K","RES-1K","LED-PAIR"]},)"
              R"({"record":"C0805","path":"\"C0805\"","affected":true,"parts":["CAP-A","CAP-B","CAP-C","CAP-D",)"
              R"("CAP-E","CAP-F","CAP-\"G\""]},)"
              R"({"record":"SOT23","path":"\"SOT23\"","affected":true,"parts":["LED-PAIR","NPN"]}]})"
              "\r\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 1u);

    const std::string same = document("same.json", "cell", all_cells + cells + "GetPinLocation 99 0 1 1\n");
    const ToolRun unchanged = audit({"diff", "--format", "json", "--parts", parts_path, old_path, same});
    EXPECT_EQ(unchanged.out,
              R"({"report":"complib-audit diff","mode":"cell","summary":{"added":0,"removed":0,"changed":0,)"
              R"("renumbered":0,"breaking":0,"affected_parts":0},"changes":[],"impact":[]})"
              "\r\n");
    EXPECT_EQ(unchanged.status, 0u);
}

// Records of one name: the first impact of the name lists its parts, the
// later ones name it in "parts_at". An impact of a name that no part places,
// before them, lists its none and leaves the others alone.
TEST_F(AuditTest, JsonReportListsEachNamesPartsOnce) {
    const std::string repeated = "GetName 5 0 \"R0603\"\nGetName 6 0 \"R0603\"\n";
    const std::string old_path = document("old.json", "cell", "records 3 1 5 6\n" + cells + repeated);
    const std::string new_path = document(
        "new.json", "cell",
        "records 3 1 5\n" + cells + repeated + "GetDescription 3 0 \"Cap\"\nGetDescription 5 0 \"Other\"\n");
    const std::string parts_path = document("parts.json", "parts", parts);
    const ToolRun run = audit({"diff", "--format", "json", "--parts", parts_path, old_path, new_path});
    const std::string impact = run.out.substr(run.out.find(R"("impact":)"));
    EXPECT_EQ(impact,
              R"("impact":[{"record":"C0805","path":"\"C0805\"","affected":false,"parts":[]},)"
              R"({"record":"R0603","path":"\"R0603\" #2","affected":false,"parts":["RES-10K","RES-1K","LED-PAIR"]},)"
              R"({"record":"R0603","path":"\"R0603\" #3","affected":true,"parts_at":"\"R0603\" #2"}]})"
              "\r\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 1u);
}

// The page, likewise: the section of the name's first record lists its
// parts, each later one links to it; a section of a cell no part places
// has no such line.
TEST_F(AuditTest, PageListsEachNamesPartsOnce) {
    const std::string repeated = "GetName 5 0 \"R0603\"\nGetName 6 0 \"R0603\"\n";
    const std::string old_path = document("old.json", "cell", "records 3 1 5 6\n" + cells + repeated);
    const std::string new_path = document("new.json", "cell",
                                          "records 3 1 5 6\n" + cells + repeated +
                                              "GetDescription 3 0 \"Cap\"\nGetDescription 1 0 \"A&B\"\n"
                                              "GetDescription 5 0 \"Other\"\nGetDescription 6 0 \"Other\"\n");
    const std::string parts_path =
        document("parts.json", "parts", parts + "GetPartNumber 41 0 \"RES<1K>\"\n");
    const ToolRun run = audit({"diff", "--format", "html", "--parts", parts_path, old_path, new_path});
    std::string lines;
    const std::string opening = "<p class=\"affected\">";
    for (std::size_t at = run.out.find(opening); at != std::string::npos; at = run.out.find(opening, at + 1)) {
        lines += run.out.substr(at, run.out.find("</p>", at) + 4 - at) + "\n";
    }
    EXPECT_EQ(lines,
              "<p class=\"affected\">Affects 3 parts: <span class=\"part\">RES-10K</span> "
              "<span class=\"part\">RES&lt;1K&gt;</span> <span class=\"part\">LED-PAIR</span></p>\n"
              "<p class=\"affected\">Affects 3 parts: listed at <a href=\"#cell-R0603\">cell R0603 #1</a></p>\n"
              "<p class=\"affected\">Affects 3 parts: listed at <a href=\"#cell-R0603\">cell R0603 #1</a></p>\n");
    EXPECT_NE(run.out.find("<section class=\"record\" id=\"cell-R0603\""), std::string::npos);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 1u);
}

// The parts document may come from standard input, and the report go to a file.
TEST_F(AuditTest, PartsDocumentCanComeFromStandardInput) {
    const std::string old_path = document("old.json", "cell", all_cells + cells);
    const std::string new_path = document("new.json", "cell", "records 1 3\n" + cells);
    stdin_source = document("parts.json", "parts", parts);
    const std::string report = folder_ + separator + "report.txt";
    const ToolRun run = audit({"diff", "--parts", "-", "--output", report, old_path, new_path});
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 1u);
    EXPECT_EQ(read_binary_file(report), text_lines(R"(0 added, 1 removed, 0 changed, 0 renumbered; 1 breaking; 2 parts affected
removed "SOT23" (id 2) [breaking]
placed "SOT23" by 2 parts, affected: "LED-PAIR", "NPN"
)"));
}

std::string error_line(const std::string& line) {
    return "complib-audit: " + line + text_end;
}

// What a --parts that cannot be used ends with: its status, its one line,
// no report, and an output file as it was.
TEST_F(AuditTest, UnusablePartsDocumentsAreRefused) {
    const std::string old_path = document("old.json", "cell", all_cells + cells);
    const std::string new_path = document("new.json", "cell", "records 1 3\n" + cells);
    const std::string parts_path = document("parts.json", "parts", parts);
    const std::string parts_new = document("parts-new.json", "parts", parts + "GetTopCellName 40 0 \"R0805\"\n");
    const std::string not_json = write_file("notes.json", "not a document\r\n");
    const std::string cut = write_file("cut.json", read_binary_file(parts_path).substr(0, 60));
    const std::string missing = folder_ + separator + "missing.json";
    const std::string report = write_file("report.txt", "the last report\r\n");
    const std::string& usage = diff_usage;
    const struct {
        std::vector<std::string> arguments;
        std::string line;
        unsigned status;
    } cases[] = {
        {{"diff", parts_path, parts_new, "--parts", parts_path},
         "--parts goes with a diff of cell documents, and " + parts_path +
             " is a parts document: diff the cell documents, or leave --parts out",
         64},
        {{"diff", old_path, new_path, "--parts", new_path},
         new_path + ": a cell document at byte 8: a parts document is needed", 65},
        {{"diff", old_path, new_path, "--parts", not_json}, not_json + ": not JSON at byte 0" + database_advice,
         65},
        {{"diff", old_path, new_path, "--parts", cut}, cut + ": document cut short at byte 60: the dump did not complete",
         65},
        {{"diff", old_path, new_path, "--parts", missing}, missing + ": cannot be opened", 66},
        {{"diff", "--output", report, old_path, new_path, "--parts", report},
         "--output " + report + " is an input, " + report + ": name another file for the report", 64},
        {{"diff", old_path, new_path, "--parts"}, "--parts needs a value" + usage, 64},
        {{"diff", "--parts", parts_path, "--parts", parts_path, old_path, new_path}, "--parts is given twice" + usage,
         64},
        {{"diff", "-", new_path, "--parts", "-"}, "standard input can be only one of the inputs" + usage, 64},
    };
    for (const auto& refused : cases) {
        SCOPED_TRACE(refused.line);
        std::vector<std::string> arguments = refused.arguments;
        if (arguments[1] != "--output") {
            arguments.insert(arguments.begin() + 1, {"--output", report});
        }
        const ToolRun run = audit(arguments);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, error_line(with_usage(refused.line)));
        EXPECT_EQ(run.status, refused.status);
        EXPECT_EQ(read_binary_file(report), "the last report\r\n");
    }
}

}  // namespace
