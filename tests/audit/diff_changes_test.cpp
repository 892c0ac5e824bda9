// complib-audit diff on pairs of documents the tool dumps from stand-in
// databases: each pair's report, written here by hand, byte for byte.
#include <algorithm>
#include <string>
#include <vector>

#include "audit_test.h"

namespace {

// Two cells; a case appends its lines, which replace the lines of the same
// method and id.
const std::string cells = R"(records 1 2
GetName 1 0 "R0603"
GetDescription 1 0 "Chip resistor"
GetPins 1 0 [11 12]
GetPinName 11 0 "1"
GetPinName 12 0 "2"
GetPinPadstackName 11 0 "RECT"
GetPinPadstackName 12 0 "RECT"
GetPinLocation 11 0 -775 0
GetPinLocation 12 0 775 0
GetPinRotation 11 0 90
GetPinRotation 12 0 270
GetName 2 0 "SOT23"
GetDescription 2 0 "Transistor"
GetPins 2 0 [21]
GetPinName 21 0 "1"
GetPinPadstackName 21 0 "OVAL"
GetPinLocation 21 0 0 -950
GetPinRotation 21 0 0
)";

// Two parts, without their records line: a case gives it.
const std::string parts = R"(GetPartNumber 30 0 "RES-10K"
GetPartName 30 0 "Resistor 10k"
GetPartLabel 30 0 "R"
GetTopCellName 30 0 "R0603"
GetBottomCellName 30 0 ""
GetPartProperties 30 0 [7 8]
GetProperty 7 0 3 41
GetProperty 8 0 4 42
GetPrpName 3 0 "Value"
GetPrpName 4 0 "Tolerance"
GetValueText 41 0 "10k"
GetValueText 42 0 "1%"
GetSymDfnList 30 0 [5]
GetSymDfnName 5 0 "RES"
GetSymPinList 5 0 [51 52]
GetSymPinName 51 0 "A"
GetSymPinName 52 0 "B"
GetSymPinOrdinal 51 0 1
GetSymPinOrdinal 52 0 2
GetPartNumber 31 0 "NPN"
GetPartName 31 0 "Transistor"
GetPartLabel 31 0 "Q"
GetTopCellName 31 0 "SOT23"
GetBottomCellName 31 0 ""
GetPartProperties 31 0 []
GetSymDfnList 31 0 [6]
GetSymDfnName 6 0 "NPN"
GetSymPinList 6 0 [61]
GetSymPinName 61 0 "B"
GetSymPinOrdinal 61 0 1
)";
// Records lines add up instead of replacing one another: a cell case's "records 3" keeps records 1
// and 2 of the base. That is why the parts text has no such line of its own, and why the
// renumbering case can give "records 30 32" to leave part 31 out of its new document. The line
// feed at the end is needed, since cases append further lines straight after it.
const std::string both_parts = "records 30 31\n";

// One pair of documents and the outcome expected of their diff. Both sides start from the same
// base text, so a difference can come only from old_lines and new_lines; a case that leaves both
// empty compares two equal documents.
struct DiffCase {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores, as GoogleTest demands.
    const char* name;
    // Used twice: it picks the base text, and it is the mode in which both documents are dumped. A
    // case's lines must therefore use the getters and ids of that mode's base.
    const char* mode;
    // Appended after the base text, so that these lines win over the base's lines of the same
    // method and id. Each line needs its own line feed, or it would run into the next.
    std::string old_lines;
    std::string new_lines;
    // The whole output, not an excerpt: the totals line first, then one line for each change. The
    // totals must be kept in step with the lines by hand when a case is edited; an id line that
    // stands beside another change counts under "changed", not "renumbered".
    std::string report;  // text, CR LF line ends
    // 0 when the report lists no change, 1 when it lists at least one, whether or not it breaks:
    // the case with nothing but two renumbered ids still expects 1.
    unsigned status;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DiffCase. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const DiffCase& diff_case, std::ostream* out) {
    *out << diff_case.name;
}

// Records and pins whose names a path could take for one another: the empty
// name, names holding " / " or " #2", a name equal to an element's label or
// to the head's member, a line feed against its escape written out.
const std::string confusable_old = R"(records 3 4 5 6 7 8 9 10
GetName 3 0 ""
GetDescription 3 0 "X"
GetPins 3 0 [31]
GetPinName 31 0 "3"
GetName 4 0 "pin 3"
GetName 5 0 "base_unit_code"
GetName 6 0 "A"
GetPins 6 0 [61 62 63]
GetPinName 61 0 "1"
GetPinName 62 0 "1"
GetPinName 63 0 "1 #2"
GetName 7 0 "B"
GetPins 7 0 [71]
GetPinName 71 0 "1"
GetName 8 0 "B / pin \"1\""
GetName 9 0 "E\n"
GetName 10 0 "E\\u000a"
)";
// Against the old lines this drops five records (4, 5, 8, 9 and 10) and four pins (31, 62, 63 and
// 71), which makes 9 removed, and alters one description and the base unit, which makes 2 changed.
// The test that counts paths relies on the sum, 11, so an edit here or in the old lines must be
// carried over to it and to the report in the table.
const std::string confusable_new = R"(records 3 6 7
GetName 3 0 ""
GetDescription 3 0 "Y"
GetPins 3 0 []
GetName 6 0 "A"
GetPins 6 0 [61]
GetPinName 61 0 "1"
GetName 7 0 "B"
GetPins 7 0 []
GetCellDBBaseUnit 0 2
)";

// A third record named as the first, with other content.
const std::string repeated_record = R"(records 3
GetName 3 0 "R0603"
GetDescription 3 0 "Other"
GetPins 3 0 []
)";

// Elements are paired by name and occurrence, not by id. Pin "2" going from id 12 to 14 with equal
// values is one renumbered line; pin "1" going from 21 to 22 while its y goes from -950 to -900
// gives two changed lines, of which only the move breaks. Changed padstacks, locations, rotations,
// part cells and symbol pin ordinals break, as do removed records, pins and symbols; descriptions,
// labels and properties do not. Entries built from both_parts need it defined above, because
// objects in one source file are initialized in order.
const DiffCase diff_cases[] = {
    {"same", "cell", "", "",
     text_lines("0 added, 0 removed, 0 changed, 0 renumbered; 0 breaking\n"), 0},
    {"pin_moved_rotated_and_padstack_changed_description_changed", "cell", "",
     "GetPinLocation 12 0 800 0\nGetPinRotation 12 0 0\nGetPinPadstackName 21 0 \"ROUND\"\n"
     "GetDescription 2 0 \"NPN transistor\"\n",
     text_lines("0 added, 0 removed, 4 changed, 0 renumbered; 3 breaking\n"
           "changed \"R0603\" / pin \"2\" / xy_raw: [775, 0] (hr 0) -> [800, 0] (hr 0) [breaking]\n"
           "changed \"R0603\" / pin \"2\" / rotation_raw: 270 (hr 0) -> 0 (hr 0) [breaking]\n"
           "changed \"SOT23\" / description: \"Transistor\" (hr 0) -> \"NPN transistor\" (hr 0)\n"
           "changed \"SOT23\" / pin \"1\" / padstack: \"OVAL\" (hr 0) -> \"ROUND\" (hr 0) [breaking]\n"),
     1},
    {"pins_and_records_added_and_removed_in_new_order_then_old", "cell",
     "records 3\nGetName 3 0 \"OLDCELL\"\n",
     "records 4\nGetName 4 0 \"NEWCELL\"\nGetPins 1 0 [11 13]\nGetPinName 13 0 \"3\"\n",
     text_lines("2 added, 2 removed, 0 changed, 0 renumbered; 2 breaking\n"
           "added \"R0603\" / pin \"3\" (id 13)\n"
           "removed \"R0603\" / pin \"2\" (id 12) [breaking]\n"
           "added \"NEWCELL\" (id 4)\n"
           "removed \"OLDCELL\" (id 3) [breaking]\n"),
     1},
    {"id_changed_alone_is_renumbered_and_with_a_move_changed", "cell", "",
     "GetPins 1 0 [11 14]\nGetPinName 14 0 \"2\"\nGetPinPadstackName 14 0 \"RECT\"\n"
     "GetPinLocation 14 0 775 0\nGetPinRotation 14 0 270\n"
     "GetPins 2 0 [22]\nGetPinName 22 0 \"1\"\nGetPinPadstackName 22 0 \"OVAL\"\n"
     "GetPinLocation 22 0 0 -900\nGetPinRotation 22 0 0\n",
     text_lines("0 added, 0 removed, 2 changed, 1 renumbered; 1 breaking\n"
           "renumbered \"R0603\" / pin \"2\" / id: 12 -> 14\n"
           "changed \"SOT23\" / pin \"1\" / id: 21 -> 22\n"
           "changed \"SOT23\" / pin \"1\" / xy_raw: [0, -950] (hr 0) -> [0, -900] (hr 0) [breaking]\n"),
     1},
    {"getter_failing_on_one_side", "cell", "GetPinLocation 21 -2147467259 null\n",
     "GetDescription 1 -2147467259 null\nGetPinPadstackName 11 -2147467259 null\n",
     text_lines("0 added, 0 removed, 3 changed, 0 renumbered; 2 breaking\n"
           "changed \"R0603\" / description: \"Chip resistor\" (hr 0) -> null (hr -2147467259)\n"
           "changed \"R0603\" / pin \"1\" / padstack: \"RECT\" (hr 0) -> null (hr -2147467259) [breaking]\n"
           "changed \"SOT23\" / pin \"1\" / xy_raw: null (hr -2147467259) -> [0, -950] (hr 0) [breaking]\n"),
     1},
    {"pin_names_repeated_or_null_matched_by_occurrence", "cell",
     "GetPinName 12 0 \"1\"\nGetPinName 21 -1 null\n",
     "GetPinName 12 0 \"1\"\nGetPinName 21 -1 null\nGetPinLocation 12 0 800 0\n"
     "GetPinPadstackName 21 0 \"ROUND\"\n",
     text_lines("0 added, 0 removed, 2 changed, 0 renumbered; 2 breaking\n"
           "changed \"R0603\" / pin \"1\" #2 / xy_raw: [775, 0] (hr 0) -> [800, 0] (hr 0) [breaking] [ambiguous key]\n"
           "changed \"SOT23\" / pin null #1 / padstack: \"OVAL\" (hr 0) -> \"ROUND\" (hr 0) [breaking] "
           "[ambiguous key]\n"),
     1},
    {"record_name_repeated_later_in_new", "cell", "",
     "records 3\nGetName 3 0 \"R0603\"\nGetDescription 1 0 \"Resistor\"\n",
     text_lines("1 added, 0 removed, 1 changed, 0 renumbered; 0 breaking\n"
           "changed \"R0603\" #1 / description: \"Chip resistor\" (hr 0) -> \"Resistor\" (hr 0) [ambiguous key]\n"
           "added \"R0603\" #2 (id 3) [ambiguous key]\n"),
     1},
    {"control_characters_in_names_cannot_break_a_line", "cell", "",
     "GetName 2 0 \"SOT23\\r\\nremoved X (id 9)\"\n",
     text_lines("1 added, 1 removed, 0 changed, 0 renumbered; 1 breaking\n"
           "added \"SOT23\\u000d\\u000aremoved X (id 9)\" (id 2)\n"
           "removed \"SOT23\" (id 2) [breaking]\n"),
     1},
    {"base_unit_changed", "cell", "", "GetCellDBBaseUnit 0 2\n",
     text_lines("0 added, 0 removed, 1 changed, 0 renumbered; 0 breaking\n"
           "changed base_unit_code: 1 (hr 0) -> 2 (hr 0)\n"),
     1},
    {"part_cells_label_and_property_texts_changed", "parts", both_parts,
     both_parts + "GetTopCellName 30 0 \"R0805\"\nGetValueText 41 0 \"10.0k\"\n"
                  "GetValueText 42 -2147467259 null\nGetPartLabel 31 0 \"T\"\nGetBottomCellName 31 0 \"SOT23\"\n",
     text_lines("0 added, 0 removed, 5 changed, 0 renumbered; 2 breaking\n"
           "changed \"RES-10K\" / top_cell_name: \"R0603\" (hr 0) -> \"R0805\" (hr 0) [breaking]\n"
           "changed \"RES-10K\" / property \"Value\" / text: \"10k\" (hr 0) -> \"10.0k\" (hr 0)\n"
           "changed \"RES-10K\" / property \"Tolerance\" / text: \"1%\" (hr 0) -> null (hr -2147467259)\n"
           "changed \"NPN\" / part_label: \"Q\" (hr 0) -> \"T\" (hr 0)\n"
           "changed \"NPN\" / bottom_cell_name: \"\" (hr 0) -> \"SOT23\" (hr 0) [breaking]\n"),
     1},
    {"properties_symbols_and_symbol_pins_added_removed_and_reordered", "parts", both_parts,
     both_parts + "GetPartProperties 30 0 [7]\nGetSymPinOrdinal 51 0 3\nGetSymPinList 5 0 [51]\n"
                  "GetSymDfnList 30 0 [5 7]\nGetSymDfnName 7 0 \"RES_ALT\"\nGetSymPinList 7 0 []\n"
                  "GetPartProperties 31 0 [9]\nGetProperty 9 0 3 43\nGetValueText 43 0 \"40V\"\n"
                  "GetSymDfnList 31 0 []\n",
     text_lines("2 added, 3 removed, 1 changed, 0 renumbered; 3 breaking\n"
           "removed \"RES-10K\" / property \"Tolerance\" (id 8)\n"
           "changed \"RES-10K\" / symbol \"RES\" / pin \"A\" / ordinal: 1 (hr 0) -> 3 (hr 0) [breaking]\n"
           "removed \"RES-10K\" / symbol \"RES\" / pin \"B\" (id 52) [breaking]\n"
           "added \"RES-10K\" / symbol \"RES_ALT\" (id 7)\n"
           "added \"NPN\" / property \"Value\" (id 9)\n"
           "removed \"NPN\" / symbol \"NPN\" (id 6) [breaking]\n"),
     1},
    {"part_and_property_renumbered", "parts", both_parts,
     "records 30 32\nGetProperty 7 0 3 44\nGetValueText 44 0 \"10k\"\n"
     "GetPartNumber 32 0 \"NPN\"\nGetPartName 32 0 \"Transistor\"\nGetPartLabel 32 0 \"Q\"\n"
     "GetTopCellName 32 0 \"SOT23\"\nGetBottomCellName 32 0 \"\"\nGetPartProperties 32 0 []\n"
     "GetSymDfnList 32 0 [6]\n",
     text_lines("0 added, 0 removed, 0 changed, 2 renumbered; 0 breaking\n"
           "renumbered \"RES-10K\" / property \"Value\" / value_id: 41 -> 44\n"
           "renumbered \"NPN\" / id: 31 -> 32\n"),
     1},
    {"property_names_repeated", "parts", both_parts + "GetPrpName 4 0 \"Value\"\n",
     both_parts + "GetPrpName 4 0 \"Value\"\nGetValueText 42 0 \"2%\"\n",
     text_lines("0 added, 0 removed, 1 changed, 0 renumbered; 0 breaking\n"
           "changed \"RES-10K\" / property \"Value\" #2 / text: \"1%\" (hr 0) -> \"2%\" (hr 0) [ambiguous key]\n"),
     1},
    {"a_parts_changes_its_members_then_properties_then_symbols_each_list_old_only_last", "parts",
     both_parts + "GetSymDfnList 30 0 [5 8]\nGetSymDfnName 8 0 \"OLDSYM\"\nGetSymPinList 8 0 []\n",
     both_parts + R"(GetPartLabel 30 0 "RR"
GetPartProperties 30 0 [9 7]
GetProperty 9 0 5 43
GetPrpName 5 0 "Power"
GetValueText 43 0 "1W"
GetValueText 41 0 "10.0k"
GetSymDfnList 30 0 [7 5]
GetSymDfnName 7 0 "ALT"
GetSymPinList 7 0 []
GetSymPinList 5 0 [53 51]
GetSymPinName 53 0 "C"
GetSymPinOrdinal 53 0 3
GetSymPinOrdinal 51 0 4
)",
     text_lines(R"(3 added, 3 removed, 3 changed, 0 renumbered; 3 breaking
changed "RES-10K" / part_label: "R" (hr 0) -> "RR" (hr 0)
added "RES-10K" / property "Power" (id 9)
changed "RES-10K" / property "Value" / text: "10k" (hr 0) -> "10.0k" (hr 0)
removed "RES-10K" / property "Tolerance" (id 8)
added "RES-10K" / symbol "ALT" (id 7)
added "RES-10K" / symbol "RES" / pin "C" (id 53)
changed "RES-10K" / symbol "RES" / pin "A" / ordinal: 1 (hr 0) -> 4 (hr 0) [breaking]
removed "RES-10K" / symbol "RES" / pin "B" (id 52) [breaking]
removed "RES-10K" / symbol "OLDSYM" (id 8) [breaking]
)"),
     1},
    {"names_that_paths_could_confuse_stay_apart", "cell", confusable_old, confusable_new,
     text_lines(R"(0 added, 9 removed, 2 changed, 0 renumbered; 9 breaking
changed base_unit_code: 1 (hr 0) -> 2 (hr 0)
changed "" / description: "X" (hr 0) -> "Y" (hr 0)
removed "" / pin "3" (id 31) [breaking]
removed "A" / pin "1" #2 (id 62) [breaking] [ambiguous key]
removed "A" / pin "1 #2" (id 63) [breaking]
removed "B" / pin "1" (id 71) [breaking]
removed "pin 3" (id 4) [breaking]
removed "base_unit_code" (id 5) [breaking]
removed "B / pin \"1\"" (id 8) [breaking]
removed "E\u000a" (id 9) [breaking]
removed "E\\u000a" (id 10) [breaking]
)"),
     1},
    {"a_getters_result_alone_changing_does_not_break", "cell", "",
     "GetPinPadstackName 11 1 \"RECT\"\nGetPinLocation 12 1 775 0\nGetPinRotation 21 1 0\n",
     text_lines(R"(0 added, 0 removed, 3 changed, 0 renumbered; 0 breaking
changed "R0603" / pin "1" / padstack: "RECT" (hr 0) -> "RECT" (hr 1)
changed "R0603" / pin "2" / xy_raw: [775, 0] (hr 0) -> [775, 0] (hr 1)
changed "SOT23" / pin "1" / rotation_raw: 0 (hr 0) -> 0 (hr 1)
)"),
     1},
    {"a_pin_name_repeated_only_in_new_is_ambiguous", "cell", "",
     "GetPins 1 0 [11 12 13]\nGetPinName 13 0 \"2\"\n",
     text_lines(R"(1 added, 0 removed, 0 changed, 0 renumbered; 0 breaking
added "R0603" / pin "2" #2 (id 13) [ambiguous key]
)"),
     1},
    {"a_pin_name_repeated_only_in_old_is_ambiguous", "cell",
     "GetPins 2 0 [21 22]\nGetPinName 22 0 \"1\"\n", "",
     text_lines(R"(0 added, 1 removed, 0 changed, 0 renumbered; 1 breaking
removed "SOT23" / pin "1" #2 (id 22) [breaking] [ambiguous key]
)"),
     1},
    {"the_same_documents_with_a_repeated_record_name", "cell", repeated_record, repeated_record,
     text_lines("0 added, 0 removed, 0 changed, 0 renumbered; 0 breaking\n"), 0},
};

// A fixture of its own, since GoogleTest does not let TEST_P share a suite with the plain TEST_F
// tests on AuditTest further down.
class DiffChanges : public AuditTest, public ::testing::WithParamInterface<DiffCase> {};

// Dumps both documents through the tool first and then diffs the two files, so a case covers the
// dump's format as well as the comparison. The three checks do not stop at the first failure: a
// wrong report is shown together with the error text and the status.
TEST_P(DiffChanges, ReportsEachChangeOnceInNewsOrder) {
    const DiffCase& diff_case = GetParam();
    // The mode is wrapped in a std::string because == on two char pointers would compare
    // addresses. Any mode other than "cell" gets the parts text.
    const std::string base = std::string(diff_case.mode) == "cell" ? cells : parts;
    const std::string old_path = document("old.json", diff_case.mode, base + diff_case.old_lines);
    const std::string new_path = document("new.json", diff_case.mode, base + diff_case.new_lines);
    const ToolRun run = audit({"diff", old_path, new_path});
    EXPECT_EQ(run.out, diff_case.report);
    // Finding changes is a result, not an error: even with status 1 nothing may be written to
    // standard error.
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, diff_case.status);
}

// The lambda puts each case's name in the test's name in place of an index, so a single case can
// be picked with a filter and keeps its name when others are inserted before it.
INSTANTIATE_TEST_SUITE_P(Pairs, DiffChanges, ::testing::ValuesIn(diff_cases),
                         [](const ::testing::TestParamInfo<DiffCase>& info) { return info.param.name; });

// The JSON form of a pair with every kind of value: texts, null against a
// text with the results, locations, ids, a document-level change.
TEST_F(AuditTest, JsonReportHoldsTheChangesOnOneLine) {
    // The added cell's name contains quotes, which must come out escaped once in "record" and
    // twice in "path", as a path already holds the name in its quoted form.
    const std::string old_path =
        document("old.json", "cell", cells + "records 3\nGetName 3 0 \"OLD \\\"CELL\\\"\"\n");
    // Cell 2 gets a new name, so it no longer pairs with SOT23: it is reported as one added and
    // one removed record, and its pin going from 21 to 22 gets no line. With OLD "CELL" missing
    // here too, that makes 1 added and 2 removed. The base unit, the failed description and the
    // moved pin are the 3 changed; the move and the two removals are the 3 breaking.
    const std::string new_path = document(
        "new.json", "cell",
        cells + "GetCellDBBaseUnit 0 2\nGetDescription 1 -2147467259 null\nGetPinLocation 12 0 800 0\n"
                "GetPins 2 0 [22]\nGetPinName 22 0 \"1\"\nGetPinPadstackName 22 0 \"OVAL\"\n"
                "GetPinLocation 22 0 0 -950\nGetPinRotation 22 0 0\nGetName 2 0 \"SOT23\\tB\"\n");
    const ToolRun run = audit({"diff", "--format", "json", old_path, new_path});
    // A changed entry holds a result and a value on each side, while an added or removed one holds
    // the bare id on its side and null on the other. Records follow the new document, then those
    // found only in the old one, so the added id 2 precedes the removed ids 2 and 3.
    EXPECT_EQ(run.out,
              R"({"report":"complib-audit diff","mode":"cell","summary":{"added":1,"removed":2,"changed":3,)"
              R"("renumbered":0,"breaking":3},"changes":[)"
              R"({"kind":"changed","record":null,"path":"base_unit_code","breaking":false,"ambiguous":false,)"
              R"("old":{"hr":0,"value":1},"new":{"hr":0,"value":2}},)"
              R"({"kind":"changed","record":"R0603","path":"\"R0603\" / description","breaking":false,)"
              R"("ambiguous":false,"old":{"hr":0,"value":"Chip resistor"},"new":{"hr":-2147467259,"value":null}},)"
              R"({"kind":"changed","record":"R0603","path":"\"R0603\" / pin \"2\" / xy_raw","breaking":true,)"
              R"("ambiguous":false,"old":{"hr":0,"value":[775,0]},"new":{"hr":0,"value":[800,0]}},)"
              R"({"kind":"added","record":"SOT23\u0009B","path":"\"SOT23\\u0009B\"","breaking":false,)"
              R"("ambiguous":false,"old":null,"new":2},)"
              R"({"kind":"removed","record":"SOT23","path":"\"SOT23\"","breaking":true,"ambiguous":false,)"
              R"("old":2,"new":null},)"
              R"({"kind":"removed","record":"OLD \"CELL\"","path":"\"OLD \\\"CELL\\\"\"","breaking":true,)"
              R"("ambiguous":false,"old":3,"new":null}]})"
              "\r\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 1u);
}

// Every change of a pair of documents has a path of its own, which names its
// record (the head's change none).
TEST_F(AuditTest, NoTwoChangesShareAPath) {
    // The base cells are the same on both sides and add no change; every path checked below comes
    // from the confusable records or the head.
    const std::string old_path = document("old.json", "cell", cells + confusable_old);
    const std::string new_path = document("new.json", "cell", cells + confusable_new);
    const ToolRun run = audit({"diff", "--format", "json", old_path, new_path});
    // Stops the test here, as the checks below are meaningless without a report; the error text
    // tells why the run failed.
    ASSERT_EQ(run.status, 1u) << run.err;
    std::vector<std::string> paths = json_strings_of(run.out, "path");
    // The 9 removed and 2 changed of these two documents. Without the count, an empty or short
    // list of paths would pass the checks below.
    ASSERT_EQ(paths.size(), 11u) << run.out;
    for (const std::string& path : paths) {
        // The strings are compared as they stand in the JSON, still escaped, so a path that opens
        // with a record's name starts with a backslash and a quote. This keeps the record named
        // base_unit_code apart from the head's member, whose path has no quotes.
        EXPECT_TRUE(path == "base_unit_code" || path.compare(0, 2, "\\\"") == 0) << path;
    }
    // Sorting brings equal paths next to each other, which the next check needs because
    // adjacent_find compares neighbours only.
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(std::adjacent_find(paths.begin(), paths.end()), paths.end()) << run.out;
}

}  // namespace
