// complib-audit check, the real program (the exe under Wine, or the native
// binary), on documents the pinned tool dumps from stand-in databases: each rule found and not found, the
// three formats, the baseline, --ignore and every status.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "check_databases.h"

namespace {

// The library most cases change one thing of: a two-pin cell and a part
// placed with it, each pin mapped.
const std::string two_pin_cell = cell(1, "C1", {{"1", 0, 0}, {"2", 10, 0}});
// The arguments are the record's id, its name, the top cell, the bottom cell (empty for none), the
// properties and the symbols, each symbol a list of pins with a name and an ordinal. An ordinal is
// the 1-based position of a pin in the top cell: A maps pin 1 and B pin 2 of C1, so the clean case
// has no unmapped, shared or out-of-range pin.
const std::string part_on_it = part(1, "P1", "C1", "", {"Value"}, {{{"A", 1}, {"B", 2}}});

// The pointers borrow the characters of the constants below. Those are initialised in the order
// they are defined in this file, so a text must stand above rule_cases and stay unchanged while
// the tests run. A null document is not passed to the program at all, which is how the cases
// without the cells or without the parts are made; an empty text would still be dumped and passed.
struct RuleCase {
    const char* name;
    const char* cells;  // the cell database, or none
    const char* parts;  // the parts database, or none
    const char* out;    // the text report, its lines ended by LF here
    unsigned long status;
};

// The ids differ and the names agree. The finding goes to the later record and counts records by
// their 1-based position in the document, not by id: in a case further down, a cell with id 12 is
// reported as record 11 because it stands eleventh.
const std::string cells_renamed_twice = cell(1, "C1", {{"1", 0, 0}}) + cell(2, "C1", {{"1", 0, 0}});
const std::string cells_named_apart = cell(1, "C1", {{"1", 0, 0}}) + cell(2, "C2", {{"1", 0, 0}});
// The pins share a name but lie 10 units apart, so overlapping-pins stays silent and the expected
// report holds the one error.
const std::string pins_named_twice = cell(1, "C1", {{"A", 0, 0}, {"A", 10, 0}});
// Just one pin lacks a name, so the empty name is not also a duplicate. The message calls it pin
// 1, its position in the cell, as it has no name to show.
const std::string pin_unnamed = cell(1, "C1", {{"", 0, 0}, {"2", 10, 0}});
// The names differ, so the spot is the one thing the pins share. Both are listed in the message by
// name, since each name is unique in the cell.
const std::string pins_on_one_spot = cell(1, "C1", {{"1", 0, 0}, {"2", 0, 0}});
// The x values agree and the y values differ by a single unit, which shows that pins overlap when
// both coordinates are equal, with no tolerance around a spot.
const std::string pins_on_a_line = cell(1, "C1", {{"1", 0, 0}, {"2", 0, 1}});
const std::string cell_without_pins = cell(1, "C1", {});
// A line with a getter's name, a record's id, a result code and a value makes that getter fail for
// that record when the document is dumped. The message prints the code twice: -2147467259 as an
// unsigned 32-bit number is 4294967296 - 2147467259 = 2147500037, which is 0x80004005.
const std::string description_failed = two_pin_cell + "GetDescription 1 -2147467259 null\n";
// The base unit belongs to the whole database, so its line takes no record id, and the finding
// speaks of the document's head instead of counting cells. The result -5 wraps to 0xFFFFFFFB.
const std::string base_unit_failed = "GetCellDBBaseUnit -5 -\n" + two_pin_cell;
const std::string property_twice = part(1, "P1", "C1", "", {"Value", "Value"}, {{{"A", 1}, {"B", 2}}});
const std::string property_names_apart = part(1, "P1", "C1", "", {"Value", "Tolerance"}, {{{"A", 1}, {"B", 2}}});
// The two pins named A have different ordinals, 1 and 2, so duplicate-ordinal does not fire beside
// duplicate-symbol-pin.
const std::string symbol_pin_twice = part(1, "P1", "C1", "", {}, {{{"A", 1}, {"A", 2}}});
// A pin's name has to be unique within its own symbol, not within the part, so the same A in two
// symbols is no finding.
const std::string symbol_pin_in_two_symbols = part(1, "P1", "C1", "", {}, {{{"A", 1}}, {{"A", 2}}});
// A and B collide on ordinal 1 inside the first symbol, while C in the second symbol maps ordinal
// 2. With the two-pin cell beside it, no pin is left unmapped and the duplicate stands alone. Both
// symbols are named SYM, which is why the message adds #1 to tell them apart.
const std::string ordinal_twice = part(1, "P1", "C1", "", {}, {{{"A", 1}, {"B", 1}}, {{"C", 2}}});
// Ordinal 1 is used by A and by C, but in different symbols, so duplicate-ordinal does not apply.
// The same part beside its cell document gives a shared-cell-pin warning, a rule that needs the
// top cell's pins; here the parts document is checked alone.
const std::string ordinal_in_two_symbols = part(1, "P1", "C1", "", {}, {{{"A", 1}, {"B", 2}}, {{"C", 1}}});
// C9 is in no cell document used here. With the top cell unknown there are no pins to compare the
// ordinals with, so no ordinal finding follows; C1, now placed by nobody, becomes an unused cell
// as a second finding.
const std::string unknown_top = part(1, "P1", "C9", "", {}, {{{"A", 1}, {"B", 2}}});
const std::string unknown_bottom = part(1, "P1", "C1", "C9", {}, {{{"A", 1}, {"B", 2}}});
// One cell may serve as both top and bottom of a part; the rule asks just whether the name exists
// in the cell library.
const std::string bottom_on_the_cell = part(1, "P1", "C1", "C1", {}, {{{"A", 1}, {"B", 2}}});
// One wrong ordinal gives two findings: 3 lies outside the 2 pins of C1, and pin 2, which B should
// have mapped, is left without a symbol pin. The first is an error and the second a warning, so
// the status is 1.
const std::string ordinal_past_the_pins = part(1, "P1", "C1", "", {}, {{{"A", 1}, {"B", 3}}});
// The cell has 2 pins and the part maps ordinal 1 alone, so pin 2 is reported. It is a warning,
// which leaves the status at 0.
const std::string pin_unmapped = part(1, "P1", "C1", "", {}, {{{"A", 1}}});
const std::string two_cells = two_pin_cell + cell(2, "C2", {{"1", 0, 0}});
// C2 appears as a bottom cell and nowhere as a top cell, which must be enough to count it as used.
const std::string part_bottom_on_c2 = part(1, "P1", "C1", "C2", {}, {{{"A", 1}, {"B", 2}}});
// A part that may place any cell: its bottom cell's name is not known.
const std::string bottom_name_failed = part_on_it + "GetBottomCellName 1 -5 null\n";
// Two members' getters failing, one with two results: by member, then result.
const std::string getters_failed = two_cells + "GetDescription 1 -1 null\nGetDescription 2 -2147467259 null\n"
                                               "GetPinPadstackName 101 -5 null\nGetPinPadstackName 102 -5 null\n";
// The generate line makes 5 cells, C1 to C5, with 1 pin each. Their pins are numbered through from
// 1, unlike the pins 101 and 102 of a record with id 1 made by cell(). Five failing cells is the
// longest list printed whole; a sixth would bring the words that count the rest.
const std::string five_padstacks_failed = "generate cells 5 1\nGetPinPadstackName 1 -1 null\nGetPinPadstackName 2 -1 null\n"
                                          "GetPinPadstackName 3 -1 null\nGetPinPadstackName 4 -1 null\n"
                                          "GetPinPadstackName 5 -1 null\n";
// P2 places C2 and maps its single pin, so the case shows no unused cell and brings no unmapped
// pin of its own.
const std::string parts_on_both = part_on_it + part(2, "P2", "C2", "", {}, {{{"A", 1}}});
// Pins of a top cell mapped from several symbols, or twice in one.
const std::string pin_in_two_symbols = part(1, "P1", "C1", "", {}, {{{"A", 1}, {"B", 2}}, {{"C", 1}}});
// Ordinal 1 is mapped from three symbols and ordinal 2 from the first and third. The warning is
// given once for each cell pin, with the number of symbols that share it: 3 for pin 1 and 2 for
// pin 2.
const std::string pins_in_three_symbols =
    part(1, "P1", "C1", "", {}, {{{"A", 1}, {"B", 2}}, {{"C", 1}}, {{"D", 1}, {"E", 2}}});
// Six symbols map pin 1, one more than a message lists, so the expected text names five pins and
// ends with 1 more. Pin 2 is mapped by B alone and is not reported.
const std::string pin_in_six_symbols =
    part(1, "P1", "C1", "", {}, {{{"A", 1}, {"B", 2}}, {{"C", 1}}, {{"D", 1}}, {{"E", 1}}, {{"F", 1}}, {{"G", 1}}});
// The second symbol, and its pin, without a name.
const std::string unnamed_in_two_symbols = pin_in_two_symbols + "GetSymDfnName 102 0 \"\"\nGetSymPinName 10201 0 \"\"\n";
// Both symbols use ordinal 3 on a cell with 2 pins. An ordinal outside the cell names no cell pin
// that could be shared, so each is reported as out of range and pins 1 and 2 as unmapped, without
// a shared-cell-pin warning.
const std::string outside_pin_in_two_symbols = part(1, "P1", "C1", "", {}, {{{"A", 3}}, {{"B", 3}}});

// Each rule once found and once not, on the smallest library that shows it.
const RuleCase rule_cases[] = {
    {"clean_library", two_pin_cell.c_str(), part_on_it.c_str(), "0 errors, 0 warnings, 0 suppressed\n", 0},
    {"duplicate_record_name", cells_renamed_twice.c_str(), nullptr,
     "cells.json: C1: error: cell \"C1\" (record 2) has the name of record 1 [duplicate-record-name]\n"
     "1 error, 0 warnings, 0 suppressed\n", 1},
    {"record_names_apart", cells_named_apart.c_str(), nullptr, "0 errors, 0 warnings, 0 suppressed\n", 0},
    {"duplicate_pin_name", pins_named_twice.c_str(), nullptr,
     "cells.json: C1: error: cell \"C1\" has 2 pins named \"A\": pins 1, 2 [duplicate-pin-name]\n"
     "1 error, 0 warnings, 0 suppressed\n", 1},
    {"empty_pin_name", pin_unnamed.c_str(), nullptr,
     "cells.json: C1: error: pin 1 of cell \"C1\" has an empty name [empty-pin-name]\n"
     "1 error, 0 warnings, 0 suppressed\n", 1},
    {"overlapping_pins", pins_on_one_spot.c_str(), nullptr,
     "cells.json: C1: error: cell \"C1\" has 2 pins at [0, 0]: pin \"1\", pin \"2\" [overlapping-pins]\n"
     "1 error, 0 warnings, 0 suppressed\n", 1},
    {"pins_apart", pins_on_a_line.c_str(), nullptr, "0 errors, 0 warnings, 0 suppressed\n", 0},
    {"cell_without_pins", cell_without_pins.c_str(), nullptr,
     "cells.json: C1: warning: cell \"C1\" has no pins [cell-without-pins]\n"
     "0 errors, 1 warning, 0 suppressed\n", 0},
    {"getter_failed", description_failed.c_str(), nullptr,
     "cells.json: *: warning: description: the getter failed with hr -2147467259 (0x80004005), 1 time in 1 "
     "cell: \"C1\" [getter-failed]\n"
     "0 errors, 1 warning, 0 suppressed\n", 0},
    {"getter_failed_in_the_head", base_unit_failed.c_str(), nullptr,
     "cells.json: *: warning: base_unit_hr: the getter failed with hr -5 (0xFFFFFFFB) in the document's head "
     "[getter-failed]\n"
     "0 errors, 1 warning, 0 suppressed\n", 0},
    {"duplicate_property", nullptr, property_twice.c_str(),
     "parts.json: P1: warning: part \"P1\" has 2 properties named \"Value\" [duplicate-property]\n"
     "0 errors, 1 warning, 0 suppressed\n", 0},
    {"property_names_apart", nullptr, property_names_apart.c_str(), "0 errors, 0 warnings, 0 suppressed\n", 0},
    {"duplicate_symbol_pin", nullptr, symbol_pin_twice.c_str(),
     "parts.json: P1: error: symbol \"SYM\" of part \"P1\" has 2 pins named \"A\" [duplicate-symbol-pin]\n"
     "1 error, 0 warnings, 0 suppressed\n", 1},
    {"symbol_pin_in_two_symbols", nullptr, symbol_pin_in_two_symbols.c_str(),
     "0 errors, 0 warnings, 0 suppressed\n", 0},
    {"duplicate_ordinal", nullptr, ordinal_twice.c_str(),
     "parts.json: P1: error: symbol \"SYM\" #1 of part \"P1\" has 2 pins with ordinal 1: pin \"A\", pin \"B\" "
     "[duplicate-ordinal]\n"
     "1 error, 0 warnings, 0 suppressed\n", 1},
    {"ordinal_in_two_symbols", nullptr, ordinal_in_two_symbols.c_str(), "0 errors, 0 warnings, 0 suppressed\n", 0},
    {"unknown_top_cell", two_pin_cell.c_str(), unknown_top.c_str(),
     "parts.json: P1: error: the top cell \"C9\" of part \"P1\" is not a cell of the cell library "
     "[unknown-top-cell]\n"
     "cells.json: C1: warning: no part places cell \"C1\", top or bottom [unused-cell]\n"
     "1 error, 1 warning, 0 suppressed\n", 1},
    {"unknown_top_cell_without_the_cells", nullptr, unknown_top.c_str(), "0 errors, 0 warnings, 0 suppressed\n", 0},
    {"unknown_bottom_cell", two_pin_cell.c_str(), unknown_bottom.c_str(),
     "parts.json: P1: error: the bottom cell \"C9\" of part \"P1\" is not a cell of the cell library "
     "[unknown-bottom-cell]\n"
     "1 error, 0 warnings, 0 suppressed\n", 1},
    {"bottom_cell_known", two_pin_cell.c_str(), bottom_on_the_cell.c_str(), "0 errors, 0 warnings, 0 suppressed\n", 0},
    {"ordinal_out_of_range", two_pin_cell.c_str(), ordinal_past_the_pins.c_str(),
     "parts.json: P1: error: pin \"B\" of symbol \"SYM\" of part \"P1\" has ordinal 3, outside the 2 pins of its top "
     "cell \"C1\" [ordinal-out-of-range]\n"
     "parts.json: P1: warning: no symbol pin of part \"P1\" has ordinal 2, pin 2 of its top cell \"C1\" "
     "[unmapped-cell-pin]\n"
     "1 error, 1 warning, 0 suppressed\n", 1},
    {"ordinal_out_of_range_without_the_cells", nullptr, ordinal_past_the_pins.c_str(),
     "0 errors, 0 warnings, 0 suppressed\n", 0},
    {"unmapped_cell_pin", two_pin_cell.c_str(), pin_unmapped.c_str(),
     "parts.json: P1: warning: no symbol pin of part \"P1\" has ordinal 2, pin 2 of its top cell \"C1\" "
     "[unmapped-cell-pin]\n"
     "0 errors, 1 warning, 0 suppressed\n", 0},
    {"unused_cell", two_cells.c_str(), part_on_it.c_str(),
     "cells.json: C2: warning: no part places cell \"C2\", top or bottom [unused-cell]\n"
     "0 errors, 1 warning, 0 suppressed\n", 0},
    {"every_cell_used", two_cells.c_str(), parts_on_both.c_str(), "0 errors, 0 warnings, 0 suppressed\n", 0},
    {"unused_cell_without_the_parts", two_cells.c_str(), nullptr, "0 errors, 0 warnings, 0 suppressed\n", 0},
    {"cell_placed_only_as_a_bottom_cell_is_used", two_cells.c_str(), part_bottom_on_c2.c_str(),
     "0 errors, 0 warnings, 0 suppressed\n", 0},
    {"no_unused_cell_beside_a_bottom_cell_not_known", two_cells.c_str(), bottom_name_failed.c_str(),
     "parts.json: *: warning: bottom_cell_name: the getter failed with hr -5 (0xFFFFFFFB), 1 time in 1 part: "
     "\"P1\" [getter-failed]\n"
     "0 errors, 1 warning, 0 suppressed\n", 0},
    {"getter_failed_by_member_then_result", getters_failed.c_str(), nullptr,
     "cells.json: *: warning: description: the getter failed with hr -2147467259 (0x80004005), 1 time in 1 cell: "
     "\"C2\" [getter-failed]\n"
     "cells.json: *: warning: description: the getter failed with hr -1 (0xFFFFFFFF), 1 time in 1 cell: \"C1\" "
     "[getter-failed]\n"
     "cells.json: *: warning: pin / padstack: the getter failed with hr -5 (0xFFFFFFFB), 2 times in 1 cell: \"C1\" "
     "[getter-failed]\n"
     "0 errors, 3 warnings, 0 suppressed\n", 0},
    {"shared_cell_pin", two_pin_cell.c_str(), pin_in_two_symbols.c_str(),
     "parts.json: P1: warning: pins of 2 symbols of part \"P1\" have ordinal 1, pin 1 of its top cell \"C1\": "
     "symbol \"SYM\" #1 / pin \"A\", symbol \"SYM\" #2 / pin \"C\" [shared-cell-pin]\n"
     "0 errors, 1 warning, 0 suppressed\n", 0},
    {"shared_cell_pin_by_position", two_pin_cell.c_str(), unnamed_in_two_symbols.c_str(),
     "parts.json: P1: warning: pins of 2 symbols of part \"P1\" have ordinal 1, pin 1 of its top cell \"C1\": "
     "symbol \"SYM\" / pin \"A\", symbol \"\" / pin \"\" [shared-cell-pin]\n"
     "0 errors, 1 warning, 0 suppressed\n", 0},
    {"shared_cell_pins_by_pin", two_pin_cell.c_str(), pins_in_three_symbols.c_str(),
     "parts.json: P1: warning: pins of 3 symbols of part \"P1\" have ordinal 1, pin 1 of its top cell \"C1\": "
     "symbol \"SYM\" #1 / pin \"A\", symbol \"SYM\" #2 / pin \"C\", symbol \"SYM\" #3 / pin \"D\" "
     "[shared-cell-pin]\n"
     "parts.json: P1: warning: pins of 2 symbols of part \"P1\" have ordinal 2, pin 2 of its top cell \"C1\": "
     "symbol \"SYM\" #1 / pin \"B\", symbol \"SYM\" #3 / pin \"E\" [shared-cell-pin]\n"
     "0 errors, 2 warnings, 0 suppressed\n", 0},
    {"shared_cell_pin_lists_five_pins", two_pin_cell.c_str(), pin_in_six_symbols.c_str(),
     "parts.json: P1: warning: pins of 6 symbols of part \"P1\" have ordinal 1, pin 1 of its top cell \"C1\": "
     "symbol \"SYM\" #1 / pin \"A\", symbol \"SYM\" #2 / pin \"C\", symbol \"SYM\" #3 / pin \"D\", "
     "symbol \"SYM\" #4 / pin \"E\", symbol \"SYM\" #5 / pin \"F\" and 1 more [shared-cell-pin]\n"
     "0 errors, 1 warning, 0 suppressed\n", 0},
    {"ordinal_twice_in_one_symbol_is_not_shared", two_pin_cell.c_str(), ordinal_twice.c_str(),
     "parts.json: P1: error: symbol \"SYM\" #1 of part \"P1\" has 2 pins with ordinal 1: pin \"A\", pin \"B\" "
     "[duplicate-ordinal]\n"
     "1 error, 0 warnings, 0 suppressed\n", 1},
    {"ordinal_outside_the_cell_is_not_shared", two_pin_cell.c_str(), outside_pin_in_two_symbols.c_str(),
     "parts.json: P1: error: pin \"A\" of symbol \"SYM\" #1 of part \"P1\" has ordinal 3, outside the 2 pins of its "
     "top cell \"C1\" [ordinal-out-of-range]\n"
     "parts.json: P1: error: pin \"B\" of symbol \"SYM\" #2 of part \"P1\" has ordinal 3, outside the 2 pins of its "
     "top cell \"C1\" [ordinal-out-of-range]\n"
     "parts.json: P1: warning: no symbol pin of part \"P1\" has ordinal 1, pin 1 of its top cell \"C1\" "
     "[unmapped-cell-pin]\n"
     "parts.json: P1: warning: no symbol pin of part \"P1\" has ordinal 2, pin 2 of its top cell \"C1\" "
     "[unmapped-cell-pin]\n"
     "2 errors, 2 warnings, 0 suppressed\n", 1},
    {"shared_cell_pin_without_the_cells", nullptr, pin_in_two_symbols.c_str(), "0 errors, 0 warnings, 0 suppressed\n", 0},
    {"getter_failed_lists_five_names", five_padstacks_failed.c_str(), nullptr,
     "cells.json: *: warning: pin / padstack: the getter failed with hr -1 (0xFFFFFFFF), 5 times in 5 cells: "
     "\"C1\", \"C2\", \"C3\", \"C4\", \"C5\" [getter-failed]\n"
     "0 errors, 1 warning, 0 suppressed\n", 0},
};

// Joins the helpers of CheckTest to one row of rule_cases, so that every row runs as a test of its
// own and a failure names the row.
class CheckRuleTest : public CheckTest, public ::testing::WithParamInterface<RuleCase> {};

// Dumps the documents that the row has, checks them in one run and compares the whole output. A
// finding that the row does not expect therefore fails it as surely as a missing one, so new rules
// that fire on these small libraries need these rows changed.
TEST_P(CheckRuleTest, ReportsWhatTheRuleFinds) {
    const RuleCase& rule = GetParam();
    std::vector<std::string> documents;
    // The cells go in before the parts because the program refuses the other order with status 65.
    // The same two file names are used in every row, and the expected lines depend on them.
    if (rule.cells) {
        document("cells.json", "cell", rule.cells);
        documents.push_back("cells.json");
    }
    if (rule.parts) {
        document("parts.json", "parts", rule.parts);
        documents.push_back("parts.json");
    }
    const ToolRun checked = check(documents);
    EXPECT_EQ(checked.out, text_lines(rule.out));
    // Findings are the report itself and go to standard output. Standard error stays empty even
    // where the status is 1, since that status tells of errors in the library and not of a failed
    // run.
    EXPECT_EQ(checked.err, "");
    EXPECT_EQ(checked.status, rule.status);
}

// The row's name becomes part of the test's name, so GoogleTest needs it unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rules, CheckRuleTest, ::testing::ValuesIn(rule_cases),
                         [](const ::testing::TestParamInfo<RuleCase>& info) { return info.param.name; });

}  // namespace

namespace {

// The fingerprints of a JSON report's findings, in its order: each is 16
// lowercase hexadecimal digits.
std::vector<std::string> fingerprints(const std::string& report) {
    std::vector<std::string> found;
    // The quote that closes the key matters: the report's head has a field named fingerprints,
    // whose value is the scheme, and without that quote it would be taken for a finding's.
    const std::string key = "\"fingerprint\":\"";
    for (std::size_t at = report.find(key); at != std::string::npos; at = report.find(key, at + 1)) {
        // These checks are EXPECT and not ASSERT because an ASSERT returns without a value, which
        // a function that returns a vector cannot do.
        const std::string value = report.substr(at + key.size(), 16);
        EXPECT_EQ(value.find_first_not_of("0123456789abcdef"), std::string::npos) << value;
        // The character after the 16 digits has to be the closing quote, so a longer fingerprint
        // fails here instead of being cut to 16 without notice.
        EXPECT_EQ(report.substr(at + key.size() + 16, 1), "\"");
        found.push_back(value);
    }
    return found;
}

// A cell whose name needs escaping in every format: Q"<&>\, the byte 1, é
// (0xE9 in code page 1252).
const std::string odd_cells = cell(1, "Q\\\"<&>\\\\\\x01\\xe9", {{"A", 0, 0}, {"A", 10, 0}}) + cell(2, "C2", {});
// The name as every report spells it, a JSON string (the text report's
// record too, without the quotes); a message holding it is escaped again
// in the JSON report, and as XML in JUnit.
const std::string odd_name_json = "Q\\\"<&>\\\\\\u0001\xc3\xa9";
const std::string odd_name_in_json_message = "Q\\\\\\\"<&>\\\\\\\\\\\\u0001\xc3\xa9";
// The JSON spelling of the name is the input to the XML escaping. The quote keeps the backslash
// that JSON gave it and becomes &quot; after it, while the other backslashes pass through
// unchanged.
const std::string odd_name_xml = "Q\\&quot;&lt;&amp;&gt;\\\\\\u0001\xc3\xa9";

// Runs one document through the text, JSON and JUnit reports. It holds an error on the oddly named
// cell and a warning on a plain one, so the escaping, the severities and the summary are seen
// together. The text report ends its lines with text_end, the other two with crlf.
TEST_F(CheckTest, WritesEachFormatEscapedForIt) {
    document("cells.json", "cell", odd_cells);
    const ToolRun text = check({"cells.json"});
    EXPECT_EQ(text.out, "cells.json: " + odd_name_json + ": error: cell \"" + odd_name_json +
                            "\" has 2 pins named \"A\": pins 1, 2 [duplicate-pin-name]" + text_end +
                            "cells.json: C2: warning: cell \"C2\" has no pins [cell-without-pins]" + text_end +
                            "1 error, 1 warning, 0 suppressed" + text_end);
    EXPECT_EQ(text.status, 1u);

    const ToolRun json = check({"--format", "json", "cells.json"});
    // The fingerprints are taken from the output and put back into the expected text. That
    // compares every other byte of the report exactly without fixing the hash values, which have
    // tests of their own below.
    const std::vector<std::string> printed = fingerprints(json.out);
    // Stops the test here if a finding is missing, since printed[0] and printed[1] are read next.
    ASSERT_EQ(printed.size(), 2u);
    EXPECT_EQ(json.out, std::string("{\"report\":\"complib-audit check\",\"fingerprints\":\"complib-audit-3\","
                                    "\"findings\":[") + crlf +
                            "{\"rule\":\"duplicate-pin-name\",\"severity\":\"error\",\"file\":\"cells.json\","
                            "\"record\":\"" + odd_name_json + "\",\"path\":\"pin \\\"A\\\"\",\"message\":\"cell \\\"" +
                            odd_name_in_json_message + "\\\" has 2 pins named \\\"A\\\": pins 1, 2\",\"fingerprint\":\"" +
                            printed[0] + "\",\"suppressed\":false,\"state\":\"new\"}," + crlf +
                            "{\"rule\":\"cell-without-pins\",\"severity\":\"warning\",\"file\":\"cells.json\","
                            "\"record\":\"C2\",\"path\":\"\",\"message\":\"cell \\\"C2\\\" has no pins\","
                            "\"fingerprint\":\"" + printed[1] + "\",\"suppressed\":false,\"state\":\"new\"}" + crlf +
                            "],\"stale_baseline\":[],\"stale_approvals\":[],\"expired_approvals\":[],"
                            "\"summary\":{\"errors\":1,\"warnings\":1,\"suppressed\":0,\"approved\":0}}" + crlf);
    EXPECT_EQ(json.status, 1u);

    const ToolRun junit = check({"--format", "junit", "cells.json"});
    // The expected block is one rule's testcase and not the whole report. The finding's line
    // inside it is the text report's line, escaped for XML and ended by CR LF.
    const std::string failure = std::string("    <testcase classname=\"complib-audit check\" name=\"duplicate-pin-name\">") +
                                crlf + "      <failure type=\"error\" message=\"1 finding\">" + crlf +
                                "cells.json: " + odd_name_xml + ": error: cell &quot;" + odd_name_xml +
                                "&quot; has 2 pins named &quot;A&quot;: pins 1, 2 [duplicate-pin-name]" + crlf +
                                "      </failure>" + crlf + "    </testcase>" + crlf;
    EXPECT_NE(junit.out.find(failure), std::string::npos) << junit.out;
    EXPECT_EQ(junit.status, 1u);
}

// DEL and a tab, U+FFFE and U+FFFF (which XML cannot hold), and the text
// "\uFFFE" itself, in each format. The dump cannot write the two
// characters from code page 1252: the document is given them afterwards.
TEST_F(CheckTest, WritesControlsAndNoncharactersEscapedForEachFormat) {
    // NFFFE and NFFFF hold the places of the two characters until the dump is made. The fourth
    // name has a backslash and a u after its N, so a search for NFFFE cannot hit it by mistake.
    const ToolRun dumped = dump("cell", cell(1, "D\\x7f\\tE", {}) + cell(2, "NFFFE", {}) + cell(3, "NFFFF", {}) +
                                            cell(4, "N\\\\uFFFE", {}));
    ASSERT_EQ(dumped.status, 0u);
    // This variable hides the document() that other tests call, so the changed text is saved with
    // write_file below.
    std::string document = dumped.out;
    for (const auto& [name, bytes] : {std::pair("NFFFE", "N\xEF\xBF\xBE"), std::pair("NFFFF", "N\xEF\xBF\xBF")}) {
        const std::size_t at = document.find(name);
        ASSERT_NE(at, std::string::npos);
        // 5 is the length of both placeholders. The bytes put in are the UTF-8 forms of U+FFFE and
        // U+FFFF.
        document.replace(at, 5, bytes);
    }
    write_file("cells.json", document);
    // Each name as the reports spell it, a JSON string's text (DEL as it is),
    // and as JUnit writes that.
    const std::string names_spelled[] = {"D\x7F\\u0009E", "N\xEF\xBF\xBE", "N\xEF\xBF\xBF", "N\\\\uFFFE"};
    const std::string names_xml[] = {"D\x7F\\u0009E", "N\\uFFFE", "N\\uFFFF", "N\\\\uFFFE"};

    // Builds the four finding lines for either format: the text report wants plain quotes and
    // text_end, JUnit wants &quot; and crlf. The parameter is a reference to an array of exactly
    // four names, so a list of another length does not compile.
    const auto lines = [](const std::string (&names)[4], const std::string& quote, const std::string& end) {
        std::string text;
        for (const std::string& name : names) {
            text += "cells.json: " + name + ": warning: cell " + quote + name + quote + " has no pins [cell-without-pins]" + end;
        }
        return text;
    };
    EXPECT_EQ(check({"cells.json"}).out, lines(names_spelled, "\"", text_end) + "0 errors, 4 warnings, 0 suppressed" + text_end);

    const std::string json = check({"--format", "json", "cells.json"}).out;
    EXPECT_EQ(json_strings_of(json, "record"),
              std::vector<std::string>(std::begin(names_spelled), std::end(names_spelled)));
    // The names here are escaped twice, once as a name and once as part of the message. The fourth
    // name's single backslash is two in the record field and four in the message, which takes
    // eight in this literal. DEL stays a raw byte both times.
    const std::vector<std::string> messages = {"cell \\\"D\x7F\\\\u0009E\\\" has no pins",
                                               "cell \\\"N\xEF\xBF\xBE\\\" has no pins",
                                               "cell \\\"N\xEF\xBF\xBF\\\" has no pins",
                                               "cell \\\"N\\\\\\\\uFFFE\\\" has no pins"};
    EXPECT_EQ(json_strings_of(json, "message"), messages);

    // A cell without pins is a warning, and --fail-on warning makes such findings count as
    // failures. The expected text runs from the opening tag to the closing one, so the four lines
    // must be there in document order with nothing between or after them.
    const std::string junit = check({"--format", "junit", "--fail-on", "warning", "cells.json"}).out;
    EXPECT_NE(junit.find("<failure type=\"warning\" message=\"4 findings\">" + std::string(crlf) +
                         lines(names_xml, "&quot;", crlf) + "      </failure>"),
              std::string::npos)
        << junit;
}

// Format characters, which would show a name as another (a right-to-left
// override, a line separator, a tag), in each format that a person reads,
// in the diff's text report, and in a file's name on standard error. The
// dump cannot write them from code page 1252: the document is given them
// afterwards.
TEST_F(CheckTest, WritesFormatCharactersEscapedForEachFormat) {
    // NRLO, NLS and NTAG are placeholders for the characters put in below. The dump with the
    // placeholders is kept as old.json, so the diff at the end sees three names gone and three new
    // ones.
    const ToolRun dumped = dump("cell", cell(1, "NRLO", {}) + cell(2, "NLS", {}) + cell(3, "NTAG", {}));
    ASSERT_EQ(dumped.status, 0u);
    std::string document = dumped.out;
    // The first replacement is split into two literals because a hexadecimal escape takes in every
    // hexadecimal digit that follows: joined, the letters cba would be read as part of \xAE. The
    // bytes are U+202E, U+2028 and U+E0001 in UTF-8. JSON writes the last as a surrogate pair:
    // 0xE0001 - 0x10000 = 0xD0001, which gives db40 and dc01.
    const std::pair<const char*, const char*> replaced[] = {
        {"NRLO", "N\xE2\x80\xAE" "cba"}, {"NLS", "N\xE2\x80\xA8"}, {"NTAG", "N\xF3\xA0\x80\x81"}};
    for (const auto& [name, bytes] : replaced) {
        const std::size_t at = document.find(name);
        ASSERT_NE(at, std::string::npos);
        // The placeholders differ in length, 4, 3 and 4 characters, so the length is taken from
        // the name.
        document.replace(at, std::string(name).size(), bytes);
    }
    write_file("old.json", dumped.out);
    write_file("cells.json", document);
    // As every report spells a name, a JSON string.
    const std::string names_json[] = {"N\\u202ecba", "N\\u2028", "N\\udb40\\udc01"};

    std::string lines;
    for (const std::string& name : names_json) {
        lines += "cells.json: " + name + ": warning: cell \"" + name + "\" has no pins [cell-without-pins]" + text_end;
    }
    EXPECT_EQ(check({"cells.json"}).out, lines + "0 errors, 3 warnings, 0 suppressed" + text_end);
    const std::string junit = check({"--format", "junit", "--fail-on", "warning", "cells.json"}).out;
    EXPECT_NE(junit.find("cells.json: N\\u202ecba: warning: cell &quot;N\\u202ecba&quot; has no pins"),
              std::string::npos)
        << junit;
    const std::string json = check({"--format", "json", "cells.json"}).out;
    EXPECT_EQ(json_strings_of(json, "record"), std::vector<std::string>(std::begin(names_json), std::end(names_json)));
    // The messages that a CI server's pages show are the text report's.
    const std::string sarif = check({"--format", "sarif", "cells.json"}).out;
    EXPECT_NE(sarif.find(R"("message":{"text":"cell \"N\\u202ecba\" has no pins"})"), std::string::npos) << sarif;
    const std::string quality = check({"--format", "codequality", "cells.json"}).out;
    EXPECT_EQ(json_strings_of(quality, "description"),
              (std::vector<std::string>{R"(cell \"N\\u202ecba\" has no pins)", R"(cell \"N\\u2028\" has no pins)",
                                        R"(cell \"N\\udb40\\udc01\" has no pins)"}));
    const std::string page = check({"--format", "html", "cells.json"}).out;
    EXPECT_NE(page.find(">cell N\\u202Ecba</a>"), std::string::npos) << page;
    // Looks for the raw bytes in the whole page, so a name written unescaped in any other place,
    // such as a title or an attribute, fails too.
    for (const char* raw : {"\xE2\x80\xAE", "\xE2\x80\xA8", "\xF3\xA0\x80\x81"}) {
        EXPECT_EQ(page.find(raw), std::string::npos) << raw;
    }

    // Compares the document with the placeholders to the one with the characters. A removed cell
    // counts as breaking and an added one does not, so the head says 3 breaking for six changes.
    const ToolRun diff = run_program(audit_path(), {"diff", "old.json", "cells.json"}, folder_);
    std::string changes = "3 added, 3 removed, 0 changed, 0 renumbered; 3 breaking\n";
    for (const std::string& name : names_json) {
        // The loop variable refers to the array's own element, so the pointer difference is its
        // index. Adding 1 gives 1, 2 and 3, the ids that the cells were dumped with. A loop over
        // copies would break this.
        changes += "added \"" + name + "\" (id " + std::to_string(&name - names_json + 1) + ")\n";
    }
    changes += "removed \"NRLO\" (id 1) [breaking]\nremoved \"NLS\" (id 2) [breaking]\nremoved \"NTAG\" (id 3) [breaking]\n";
    EXPECT_EQ(diff.out, text_lines(changes));
    EXPECT_EQ(diff.status, 1u);

    // The path is built in full because the Windows call below is given no folder to run in. The
    // file is never created; the test wants the name in the refusal.
    const std::string missing = folder_ + separator + "cells\xE2\x80\xAEnosj.json";
#ifdef _WIN32
    // On Windows the name needs a call that passes Unicode arguments, since code page 1252 has no
    // right-to-left override.
    const ToolRun refused = run_program_unicode(audit_path(), {"check", missing});
#else
    const ToolRun refused = run_program(audit_path(), {"check", missing});
#endif
    EXPECT_EQ(refused.err, "complib-audit: " + folder_ + separator + "cells\\u202Enosj.json: cannot be opened" + text_end);
    EXPECT_EQ(refused.status, 66u);
}

// A finding's path names its element by its name, the empty one too; the
// unmapped pin of a top cell by position alone.
TEST_F(CheckTest, PathsNameTheElementByNameAndTheCellPinByPosition) {
    document("cells.json", "cell", cell(1, "C1", {{"", 0, 0}, {"2", 10, 0}}));
    // Against the 2 pins of C1, ordinal 3 is past the end and ordinal 0 is before the start, as
    // ordinals count from 1. Both are out of range, and pin 2 is then left unmapped. With the
    // nameless pin of the cell that makes the four findings below.
    document("parts.json", "parts", part(1, "P1", "C1", "", {}, {{{"A", 1}, {"", 3}, {"B", 0}}}));
    const ToolRun json = check({"--format", "json", "cells.json", "parts.json"});
    EXPECT_EQ(json_strings_of(json.out, "rule"),
              (std::vector<std::string>{"empty-pin-name", "ordinal-out-of-range", "ordinal-out-of-range",
                                        "unmapped-cell-pin"}));
    EXPECT_EQ(json_strings_of(json.out, "path"),
              (std::vector<std::string>{R"(pin \"\")", R"(symbol \"SYM\" / pin \"\")", R"(symbol \"SYM\" / pin \"B\")",
                                        "top cell pin #2"}));
    EXPECT_EQ(json.status, 1u);
}

// The check names an element as the diff's paths do: its name a JSON string,
// and its occurrence after a name that others of its list share or that its
// getter did not give. Each of the check's labels below is a step of a path
// the diff writes for the same element.
TEST_F(CheckTest, PathsSpellElementsAsTheDiffDoes) {
    const std::string odd = "A\\\"B\\\\";  // A"B\ as the stand-in writes a text
    // Makes the cell document for both sides of the diff, with moved as the x of the second pin.
    // At 10 the pins lie at x 0, 10, 5 and 15 and none meet. At 0 the second falls on the first at
    // [0, 0] and the fourth on X at [5, 5]. The last line makes the name getter fail for pin 104,
    // the fourth pin of cell 1.
    const auto pins = [&](int moved) {
        return cell(1, "C1", {{odd.c_str(), 0, 0}, {odd.c_str(), moved, 0}, {"X", 5, 5}, {"N", moved + 5, 5}}) +
               "GetPinName 104 -5 null\n";
    };
    // The ordinal goes to the second of two pins with the same name. With 2, the four pins of the
    // cell are each mapped once; with 9, the pin is out of range and cell pin 2 is unmapped.
    const auto symbols = [&](int ordinal) {
        return part(1, "P1", "C1", "", {}, {{{odd.c_str(), 1}, {odd.c_str(), ordinal}}, {{"C", 3}, {"D", 4}}});
    };
    document("old-cells.json", "cell", pins(10));
    document("cells.json", "cell", pins(0));
    document("old-parts.json", "parts", symbols(2));
    document("parts.json", "parts", symbols(9));
    const std::string pin = R"(pin "A\"B\\")";
    const std::string symbol_pin = R"(symbol "SYM" #1 / pin "A\"B\\" #2)";

    const ToolRun cells_diff = run_program(audit_path(), {"diff", "old-cells.json", "cells.json"}, folder_);
    // The pin whose name getter failed is written as null with #1, although it is the only such
    // pin: a missing name always needs its occurrence. Pin X, unique and unmoved, is not listed.
    EXPECT_EQ(cells_diff.out,
              text_lines("0 added, 0 removed, 2 changed, 0 renumbered; 2 breaking\n"
                         "changed \"C1\" / " + pin + " #2 / xy_raw: [10, 0] (hr 0) -> [0, 0] (hr 0) "
                         "[breaking] [ambiguous key]\n"
                         "changed \"C1\" / pin null #1 / xy_raw: [15, 5] (hr 0) -> [5, 5] (hr 0) "
                         "[breaking] [ambiguous key]\n"));
    const ToolRun parts_diff = run_program(audit_path(), {"diff", "old-parts.json", "parts.json"}, folder_);
    EXPECT_EQ(parts_diff.out, text_lines("0 added, 0 removed, 1 changed, 0 renumbered; 1 breaking\n"
                                         "changed \"P1\" / " + symbol_pin +
                                         " / ordinal: 2 (hr 0) -> 9 (hr 0) [breaking] [ambiguous key]\n"));

    // The failed name getter would add a finding of its own, which is not what the labels are
    // compared on, so that rule is turned off.
    const ToolRun text = check({"--ignore", "getter-failed", "cells.json", "parts.json"});
    EXPECT_EQ(text.out,
              text_lines("cells.json: C1: error: cell \"C1\" has 2 pins named " + pin.substr(4) +
                         ": pins 1, 2 [duplicate-pin-name]\n"
                         "cells.json: C1: error: cell \"C1\" has 2 pins at [0, 0]: " + pin + " #1, " + pin +
                         " #2 [overlapping-pins]\n"
                         "cells.json: C1: error: cell \"C1\" has 2 pins at [5, 5]: pin \"X\", pin null #1 "
                         "[overlapping-pins]\n"
                         "parts.json: P1: error: symbol \"SYM\" #1 of part \"P1\" has 2 pins named " + pin.substr(4) +
                         " [duplicate-symbol-pin]\n"
                         "parts.json: P1: error: " + pin + " #2 of symbol \"SYM\" #1 of part \"P1\" has ordinal 9, "
                         "outside the 4 pins of its top cell \"C1\" [ordinal-out-of-range]\n"
                         "parts.json: P1: warning: no symbol pin of part \"P1\" has ordinal 2, pin 2 of its top cell "
                         "\"C1\" [unmapped-cell-pin]\n"
                         "5 errors, 1 warning, 0 suppressed\n"));

    const std::string json = check({"--format", "json", "--ignore", "getter-failed", "cells.json", "parts.json"}).out;
    EXPECT_EQ(json_strings_of(json, "path"),
              (std::vector<std::string>{R"(pin \"A\\\"B\\\\\")", "xy_raw [0, 0]", "xy_raw [5, 5]",
                                        R"(symbol \"SYM\" #1 / pin \"A\\\"B\\\\\")",
                                        R"(symbol \"SYM\" #1 / pin \"A\\\"B\\\\\" #2)", "top cell pin #2"}));
    // Index 1 is the overlap at [0, 0], the second finding in report order. Its label is the one
    // the diff writes, escaped once more as part of a JSON string.
    EXPECT_EQ(json_strings_of(json, "message")[1],
              R"(cell \"C1\" has 2 pins at [0, 0]: pin \"A\\\"B\\\\\" #1, pin \"A\\\"B\\\\\" #2)");

    const std::string sarif = check({"--format", "sarif", "--ignore", "getter-failed", "cells.json", "parts.json"}).out;
    // The qualified name is the record's name as a JSON string, a slash, and the same path that
    // the JSON report gives, so a place can be matched between the two reports.
    EXPECT_EQ(json_strings_of(sarif, "fullyQualifiedName"),
              (std::vector<std::string>{R"(\"C1\" / pin \"A\\\"B\\\\\")", R"(\"C1\" / xy_raw [0, 0])",
                                        R"(\"C1\" / xy_raw [5, 5])",
                                        R"(\"P1\" / symbol \"SYM\" #1 / pin \"A\\\"B\\\\\")",
                                        R"(\"P1\" / symbol \"SYM\" #1 / pin \"A\\\"B\\\\\" #2)",
                                        R"(\"P1\" / top cell pin #2)"}));
    EXPECT_NE(sarif.find(R"("text":"cell \"C1\" has 2 pins at [5, 5]: pin \"X\", pin null #1")"), std::string::npos)
        << sarif;
}

}  // namespace

namespace {

// One error, the two pins named A in C1, and one warning, C2 without pins. Many tests below count
// on exactly these two findings and on the status 1 that the error causes.
const std::string old_faults = cell(1, "C1", {{"A", 0, 0}, {"A", 10, 0}}) + cell(2, "C2", {});
// The same two records with one cell added, whose nameless pin is the one finding that a baseline
// of old_faults does not hold.
const std::string new_fault = old_faults + cell(3, "C3", {{"", 0, 0}});

TEST_F(CheckTest, ABaselineSuppressesExactlyTheOldFindings) {
    document("old.json", "cell", old_faults);
    // A JSON report saved to a file is all that a baseline is. The status is 1 because the
    // findings are new at this point, so 1 is the expected result and not a failed run.
    const ToolRun adopted = check({"--format", "json", "--output", "baseline.json", "old.json"});
    ASSERT_EQ(adopted.status, 1u) << adopted.err;
    EXPECT_EQ(adopted.out, "");

    const ToolRun old_again = check({"--baseline", "baseline.json", "old.json"});
    EXPECT_EQ(old_again.out, std::string("0 errors, 0 warnings, 2 suppressed") + text_end);
    EXPECT_EQ(old_again.status, 0u);

    document("new.json", "cell", new_fault);
    // The document now has another file name and the old findings are still suppressed, so a
    // fingerprint does not depend on the name of the file.
    const ToolRun with_new = check({"--baseline", "baseline.json", "new.json"});
    EXPECT_EQ(with_new.out, std::string("new.json: C3: error: pin 1 of cell \"C3\" has an empty name [empty-pin-name]") +
                                text_end + "1 error, 0 warnings, 2 suppressed" + text_end);
    EXPECT_EQ(with_new.status, 1u);

    // Every finding stays in the JSON report, the suppressed ones marked.
    const ToolRun json = check({"--format", "json", "--baseline", "baseline.json", "new.json"});
    EXPECT_NE(json.out.find("\"rule\":\"duplicate-pin-name\"") , std::string::npos);
    // The report puts its head on one line, each finding on a line of its own and the rest on the
    // last: 1 + 3 + 1 = 5 line ends for the two old findings and the new one.
    EXPECT_EQ(std::count(json.out.begin(), json.out.end(), '\n'), 5);
    EXPECT_NE(json.out.find("\"summary\":{\"errors\":1,\"warnings\":0,\"suppressed\":2,\"approved\":0}"),
              std::string::npos);
    const std::string suppressed = "\"suppressed\":true";
    // Searches again from just after the first match, so two marked findings are needed. Without a
    // first match the position wraps to 0 and the second search fails as well.
    EXPECT_EQ(json.out.find(suppressed, json.out.find(suppressed) + 1) != std::string::npos, true);
}

TEST_F(CheckTest, FingerprintsKeepToNamesNotToIdsOrOrder) {
    document("first.json", "cell",
             cell(1, "C1", {{"A", 0, 0}, {"A", 10, 0}}) + cell(2, "C2", {}) + cell(3, "C1", {{"A", 0, 0}}));
    document("renumbered.json", "cell",
             cell(9, "C2", {}) + cell(7, "C1", {{"A", 0, 0}, {"A", 10, 0}}) + cell(8, "C1", {{"A", 0, 0}}));
    const ToolRun first = check({"--format", "json", "first.json"});
    const ToolRun renumbered = check({"--format", "json", "renumbered.json"});
    // C2 stands first in the second document, so the findings come in another order. Sorting both
    // lists compares them as sets.
    std::vector<std::string> before = fingerprints(first.out);
    std::vector<std::string> after = fingerprints(renumbered.out);
    ASSERT_EQ(before.size(), 3u) << first.out;
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(before, after);
    // In a sorted list equal values are neighbours, so finding no equal pair proves the three
    // fingerprints different. Without this, one constant value for every finding would pass the
    // comparison above.
    EXPECT_EQ(std::adjacent_find(before.begin(), before.end()), before.end());

    const ToolRun suppressed = check({"--output", "base.json", "--format", "json", "first.json"});
    ASSERT_EQ(suppressed.status, 1u);
    EXPECT_EQ(check({"--baseline", "base.json", "renumbered.json"}).out,
              std::string("0 errors, 0 warnings, 3 suppressed") + text_end);
}

// Parts of one name with the same finding: each keeps a fingerprint of its own.
TEST_F(CheckTest, PartsOfOneNameKeepTheirFingerprintsApart) {
    const std::string twice = part(1, "P1", "C1", "", {"Value", "Value"}, {{{"A", 1}}});
    document("parts.json", "parts", twice + part(2, "P2", "C1", "", {}, {{{"A", 1}}}) +
                                        part(3, "P1", "C1", "", {"Value", "Value"}, {{{"A", 1}}}));
    const ToolRun json = check({"--format", "json", "parts.json"});
    // The middle finding belongs to the third record, which repeats the name P1. The two equal
    // findings are therefore at 0 and 2, and those are the fingerprints compared below.
    EXPECT_EQ(json_strings_of(json.out, "rule"),
              (std::vector<std::string>{"duplicate-property", "duplicate-record-name", "duplicate-property"}));
    const std::vector<std::string> printed = fingerprints(json.out);
    ASSERT_EQ(printed.size(), 3u) << json.out;
    EXPECT_NE(printed[0], printed[2]);
}

// The cells and the parts both repeat the name X, so rule and record name agree in both findings.
// If the kind of document were not part of the fingerprint, a baseline with the cell's finding
// would also hide the new one of the part.
TEST_F(CheckTest, AFingerprintNamesTheDocument) {
    document("cells.json", "cell", cell(1, "X", {{"1", 0, 0}}) + cell(2, "X", {{"1", 0, 0}}));
    const std::string one_part = part(1, "X", "X", "", {}, {{{"A", 1}}});
    document("one-part.json", "parts", one_part);
    document("two-parts.json", "parts", one_part + part(2, "X", "X", "", {}, {{{"A", 1}}}));
    // The baseline is made with a single part, so it holds the repeated cell name alone. That is
    // the 1 suppressed finding at the end.
    const ToolRun adopted = check({"--format", "json", "--output", "base.json", "cells.json", "one-part.json"});
    ASSERT_EQ(adopted.status, 1u) << adopted.err;

    const ToolRun both = check({"--format", "json", "cells.json", "two-parts.json"});
    const std::vector<std::string> printed = fingerprints(both.out);
    ASSERT_EQ(printed.size(), 2u) << both.out;
    EXPECT_NE(printed[0], printed[1]);
    const ToolRun checked = check({"--baseline", "base.json", "cells.json", "two-parts.json"});
    EXPECT_EQ(checked.out, std::string("two-parts.json: X: error: part \"X\" (record 2) has the name of record 1 "
                                       "[duplicate-record-name]") +
                               text_end + "1 error, 0 warnings, 1 suppressed" + text_end);
    EXPECT_EQ(checked.status, 1u);
}

// A release with a finding of most rules, several of some, and records of
// one name; the releases after it change other records around them.
const std::string release_cells[] = {
    cell(1, "R1", {{"A", 0, 0}, {"A", 10, 0}}),
    cell(2, "R2", {}),
    cell(3, "SO2", {{"1", 0, 0}, {"2", 10, 0}}),
    cell(4, "U1", {{"1", 0, 0}}),
    cell(5, "U2", {{"1", 0, 0}}),
    cell(6, "U3", {{"1", 0, 0}}),
    cell(7, "X", {{"1", 0, 0}}),
    cell(8, "X", {}),
    cell(9, "F1", {{"1", 0, 0}}),
    cell(10, "OV", {{"1", 0, 0}, {"2", 0, 0}}),
};
// With the cells above, the release has 16 findings. Five are faults of cells: the pins of R1, no
// pins in R2 and in the second X, the repeated name X, and the overlap in OV. Seven are unused
// names: R1, R2, U1, U2, U3, X and OV. Four are of parts: the property of P1, pin 2 of P2, the top
// cell of P3 and the bottom cell of P5.
const std::string release_parts[] = {
    part(1, "P1", "SO2", "", {"Value", "Value"}, {{{"A", 1}, {"B", 2}}}),
    part(2, "P2", "SO2", "", {}, {{{"A", 1}}}),
    part(3, "P3", "MISSING", "", {}, {{{"A", 1}}}),
    part(4, "PF", "F1", "", {}, {{{"A", 1}}}),
    part(5, "P5", "SO2", "NOWHERE", {}, {{{"A", 1}, {"B", 2}}}),
};

// The array's size is deduced from the argument and serves as the default end. The range is
// half-open, so 0 to 3 of release_parts gives P1, P2 and P3. The bounds are not checked, and the
// caller must keep the end within the array.
template <std::size_t size>
std::string joined_records(const std::string (&records)[size], std::size_t from = 0, std::size_t to = size) {
    std::string text;
    for (std::size_t at = from; at < to; ++at) {
        text += records[at];
    }
    return text;
}

// The release with its records and each record's pins, properties and
// symbol pins in reverse order, every id another.
const std::string reversed_cells =
    cell(40, "OV", {{"2", 0, 0}, {"1", 0, 0}}) + cell(41, "F1", {{"1", 0, 0}}) + cell(42, "X", {}) +
    cell(43, "X", {{"1", 0, 0}}) + cell(44, "U3", {{"1", 0, 0}}) + cell(45, "U2", {{"1", 0, 0}}) +
    cell(46, "U1", {{"1", 0, 0}}) + cell(47, "SO2", {{"2", 10, 0}, {"1", 0, 0}}) + cell(48, "R2", {}) +
    cell(49, "R1", {{"A", 10, 0}, {"A", 0, 0}});
const std::string reversed_parts =
    part(40, "P5", "SO2", "NOWHERE", {}, {{{"B", 2}, {"A", 1}}}) + part(41, "PF", "F1", "", {}, {{{"A", 1}}}) +
    part(42, "P3", "MISSING", "", {}, {{{"A", 1}}}) + part(43, "P2", "SO2", "", {}, {{{"A", 1}}}) +
    part(44, "P1", "SO2", "", {"Value", "Value"}, {{{"B", 2}, {"A", 1}}});

// The two documents are owned strings, unlike the pointers of RuleCase, because the rows build
// them by joining records: a pointer into such a temporary would dangle once the row was
// initialised.
struct ReleaseCase {
    const char* name;
    std::string cells;
    std::string parts;
    const char* out;  // the findings outside the baseline, the files named after the case
    unsigned long status;
};

// The counts follow from the 16 findings of the baseline. The fixed row cures R1 and P3 and leaves
// 14. Removing P2 takes away its unmapped pin and leaves 15. In the last row the pins named A move
// from places 1 and 2 to 3 and 4, which changes the message but not the fingerprint, so 16 stay
// suppressed.
const ReleaseCase release_cases[] = {
    {"same", joined_records(release_cells), joined_records(release_parts), "0 errors, 0 warnings, 16 suppressed\n", 0},
    {"reversed", reversed_cells, reversed_parts, "0 errors, 0 warnings, 16 suppressed\n", 0},
    {"freed", joined_records(release_cells), joined_records(release_parts, 0, 3) + release_parts[4],
     "freed-cells.json: F1: warning: no part places cell \"F1\", top or bottom [unused-cell]\n"
     "0 errors, 1 warning, 16 suppressed\n", 0},
    {"unused_first", cell(11, "U0", {{"1", 0, 0}}) + joined_records(release_cells), joined_records(release_parts),
     "unused_first-cells.json: U0: warning: no part places cell \"U0\", top or bottom [unused-cell]\n"
     "0 errors, 1 warning, 16 suppressed\n", 0},
    {"fixed", cell(1, "R1", {{"A", 0, 0}, {"B", 10, 0}}) + joined_records(release_cells, 1),
     joined_records(release_parts, 0, 2) + part(3, "P3", "SO2", "", {}, {{{"A", 1}, {"B", 2}}}) +
         joined_records(release_parts, 3),
     "0 errors, 0 warnings, 14 suppressed\n", 0},
    {"earlier_part_removed", joined_records(release_cells),
     release_parts[0] + joined_records(release_parts, 2) + part(6, "P6", "SO2", "", {}, {{{"A", 1}, {"A", 2}}}),
     "earlier_part_removed-parts.json: P6: error: symbol \"SYM\" of part \"P6\" has 2 pins named \"A\" "
     "[duplicate-symbol-pin]\n"
     "1 error, 0 warnings, 15 suppressed\n", 1},
    {"earlier_findings_gained",
     cell(1, "R1", {{"B", 20, 0}, {"B", 30, 0}, {"A", 0, 0}, {"A", 10, 0}}) + joined_records(release_cells, 1) +
         cell(12, "X", {{"1", 0, 0}}),
     joined_records(release_parts),
     "earlier_findings_gained-cells.json: R1: error: cell \"R1\" has 2 pins named \"B\": pins 1, 2 "
     "[duplicate-pin-name]\n"
     "earlier_findings_gained-cells.json: X: error: cell \"X\" (record 11) has the name of record 7 "
     "[duplicate-record-name]\n"
     "2 errors, 0 warnings, 16 suppressed\n", 1},
};

TEST_F(CheckTest, ABaselineSuppressesItsFindingsWhateverChangesAroundThem) {
    document("base-cells.json", "cell", joined_records(release_cells));
    document("base-parts.json", "parts", joined_records(release_parts));
    const ToolRun adopted =
        check({"--format", "json", "--output", "base.json", "base-cells.json", "base-parts.json"});
    ASSERT_EQ(adopted.status, 1u) << adopted.err;
    // The baseline is made once and never rewritten, so each row is measured against the first
    // release and not against the row before it. The row's name goes into the file names, which
    // keeps the rows' documents apart and appears in the expected lines.
    for (const ReleaseCase& release : release_cases) {
        SCOPED_TRACE(release.name);
        const std::string cells = std::string(release.name) + "-cells.json";
        const std::string parts = std::string(release.name) + "-parts.json";
        document(cells, "cell", release.cells);
        document(parts, "parts", release.parts);
        const ToolRun checked = check({"--baseline", "base.json", cells, parts});
        EXPECT_EQ(checked.out, text_lines(release.out));
        EXPECT_EQ(checked.err, "");
        EXPECT_EQ(checked.status, release.status);
    }
}

TEST_F(CheckTest, IgnoreTurnsARuleOff) {
    document("cells.json", "cell", old_faults);
    // An ignored finding is left out of the summary altogether and is not counted as suppressed.
    // With the only error gone, the status falls to 0.
    const ToolRun ignored = check({"--ignore", "duplicate-pin-name", "cells.json"});
    EXPECT_EQ(ignored.out, std::string("cells.json: C2: warning: cell \"C2\" has no pins [cell-without-pins]") + text_end +
                               "0 errors, 1 warning, 0 suppressed" + text_end);
    EXPECT_EQ(ignored.status, 0u);
    const ToolRun both = check({"--ignore", "duplicate-pin-name", "--ignore", "cell-without-pins", "cells.json"});
    EXPECT_EQ(both.out, std::string("0 errors, 0 warnings, 0 suppressed") + text_end);

    const ToolRun junit = check({"--format", "junit", "--ignore", "cell-without-pins", "cells.json"});
    // JUnit still lists the ignored rule, as a skipped testcase, so a reader can tell a rule that
    // was turned off from one that found nothing.
    EXPECT_NE(junit.out.find("name=\"cell-without-pins\">\r\n      <skipped message=\"ignored\"/>"), std::string::npos)
        << junit.out;
}

TEST_F(CheckTest, ReadsOneDocumentFromStandardInput) {
    document("cells.json", "cell", two_pin_cell);
    // What document() returns is set as the program's standard input, and the argument - tells the
    // program to read it. The parts come this way while the cells come from a file. The report
    // then calls the document standard input in place of a file name.
    stdin_source = document("parts.json", "parts", unknown_top);
    const ToolRun checked = check({"cells.json", "-"});
    EXPECT_EQ(checked.out, std::string("standard input: P1: error: the top cell \"C9\" of part \"P1\" is not a cell of "
                                       "the cell library [unknown-top-cell]") +
                               text_end + "cells.json: C1: warning: no part places cell \"C1\", top or bottom [unused-cell]" +
                               text_end + "1 error, 1 warning, 0 suppressed" + text_end);
    EXPECT_EQ(checked.status, 1u);
}

TEST_F(CheckTest, AJunitFailureListsTheFirstThousandFindingsOfItsRule) {
    // Makes 1001 cells with 0 pins, one finding more than a JUnit failure lists.
    document("cells.json", "cell", "generate cells 1001 0\n");
    const ToolRun junit = check({"--format", "junit", "--fail-on", "warning", "cells.json"});
    // The text ends with the closing tag right after the note on the rest, so the list has to stop
    // at C1000. The message of the failure still gives the full count of 1001, and the last search
    // confirms that C1001 appears nowhere.
    const std::string last = std::string("cells.json: C1000: warning: cell &quot;C1000&quot; has no pins [cell-without-pins]") +
                             crlf + "and 1 more finding of this rule in the text and JSON reports" + crlf +
                             "      </failure>";
    EXPECT_NE(junit.out.find("<failure type=\"warning\" message=\"1001 findings\">"), std::string::npos);
    EXPECT_NE(junit.out.find(last), std::string::npos) << junit.out.substr(junit.out.size() - 2000);
    EXPECT_EQ(junit.out.find("C1001"), std::string::npos);
    EXPECT_EQ(junit.status, 1u);
}

const std::string& usage = check_usage;

const std::string approvals_shape =
    R"(not an approvals file: write {"approvals": [{"rule": ..., "record": ..., "reason": ...}, ...]})";

const std::string make_again =
    ": make the baseline again with complib-audit check --format json --output BASELINE.json CELLS.json [PARTS.json]";

// `text`, ASCII, as UTF-16 in either byte order, after `mark`.
std::string utf16(const std::string& text, const std::string& mark, bool big_endian) {
    std::string converted = mark;
    for (const char byte : text) {
        // The braces matter: they make a string of the two given bytes, where parentheses would
        // mean a count and a fill character. For ASCII the high byte is zero, so an opening brace,
        // 7B, becomes 00 7B in big-endian order and 7B 00 in little-endian order.
        converted += big_endian ? std::string{'\0', byte} : std::string{byte, '\0'};
    }
    return converted;
}

// The expected line is an owned string because many rows join it from the usage or an advice text.
// Those texts must be defined above status_cases, which reads them while it is initialised.
struct StatusCase {
    const char* name;
    std::vector<std::string> arguments;
    std::string err;
    unsigned long status;
};

class CheckStatusTest : public CheckTest, public ::testing::WithParamInterface<StatusCase> {};

// Every row gets the same full set of files, good and bad, and then runs its own arguments. A row
// can thus combine any of them, and a new bad input needs just one more file here. The file named
// missing.json must not be written.
TEST_P(CheckStatusTest, EndsWithItsStatusAndOneLine) {
    document("cells.json", "cell", old_faults);
    document("parts.json", "parts", part_on_it);
    const ToolRun whole = dump("cell", old_faults);
    // Takes 20 bytes off the end so that the JSON stops before it is complete. The byte offset in
    // the expected message depends on the dump of old_faults, so a change to those cells changes
    // it.
    write_file("cut.json", whole.out.substr(0, whole.out.size() - 20));
    write_file("not-a-report.json", "{\"report\":\"complib-audit diff\",\"findings\":[]}\r\n");
    // The field fingerprints is absent, which is known only when the whole file has been read. The
    // offset expected is thus its length: 46 characters and the CR LF make 48.
    write_file("earlier.json", "{\"report\":\"complib-audit check\",\"findings\":[]}\r\n");
    write_file("other.json", "{\"report\":\"complib-audit check\",\"fingerprints\":\"complib-audit-1\",\"findings\":[]}\r\n");
    // A report of the scheme before this one, whose paths spelled names unescaped.
    write_file("previous.json", "{\"report\":\"complib-audit check\",\"fingerprints\":\"complib-audit-2\",\"findings\":["
                                "{\"fingerprint\":\"0123456789abcdef\"}]}\r\n");
    // The same document as a PowerShell or an editor may save it, and a database given in its place.
    write_file("marked.json", "\xEF\xBB\xBF" + whole.out);
    write_file("utf16.json", utf16(whole.out, "\xFF\xFE", false));
    write_file("utf16be.json", utf16(whole.out, "\xFE\xFF", true));
    write_file("utf16-unmarked.json", utf16(whole.out, "", false));
    write_file("cells.db", old_faults);
    // The length is given because the third byte is zero, where a plain literal would end. 0xC0
    // never occurs in UTF-8, so the file is refused at byte 0.
    write_file("binary.db", std::string("\xC0\x01\x00\x02", 4));
    write_file("bad-approvals.json", "{\"approvals\": {}}");
    const std::string report = "{\"report\":\"complib-audit check\",\"fingerprints\":\"complib-audit-3\",\"findings\":[]}";
    write_file("marked-baseline.json", "\xEF\xBB\xBF" + report);
    write_file("utf16-baseline.json", utf16(report, "", false));
    // Cutting the closing brace leaves the object open for a second findings field. That key's
    // closing quote is at byte 88, the offset that the message gives.
    write_file("findings-twice.json", report.substr(0, report.size() - 1) + ",\"findings\":[]}");
    // Cuts the closing bracket and brace to put one finding into the empty list, with its key
    // given twice. The second key's closing quote is at byte 123.
    write_file("fingerprint-twice.json",
               report.substr(0, report.size() - 2) +
                   "{\"fingerprint\":\"0123456789abcdef\",\"fingerprint\":\"0123456789abcdef\"}]}");
    const ToolRun checked = check(GetParam().arguments);
    // A run that is refused leaves standard output empty, so a script that saves the output does
    // not end up with half a report.
    EXPECT_EQ(checked.out, "");
    EXPECT_EQ(checked.err, with_usage(GetParam().err) + text_end);
    EXPECT_EQ(checked.status, GetParam().status);
}

// Status 64 stands for bad arguments or a bad approvals file, 65 for an input that was read but
// refused, 66 for one that cannot be opened and 74 for a report that cannot be written. Rows with
// two faults fix which one is told first. The long names are set against a limit of 255
// characters: 240 and the temporary's 20 make 260, while 235 and 20 make 255 and fail for the
// missing folder.
const StatusCase status_cases[] = {
    {"no_document", {}, "complib-audit: check takes a cell document, a parts document, or both" + usage, 64},
    {"three_documents", {"cells.json", "parts.json", "cells.json"},
     "complib-audit: check takes a cell document, a parts document, or both" + usage, 64},
    {"unknown_rule", {"--ignore", "no-such-rule", "cells.json"}, "complib-audit: unknown rule no-such-rule" + usage, 64},
    {"unknown_format", {"--format", "xml", "cells.json"},
     "complib-audit: unknown format xml (text, json, junit, sarif, codequality or html)" + usage, 64},
    {"two_reports_to_standard_output", {"--format", "json", "--output", "a.json", "--format", "sarif", "--format",
                                        "text", "cells.json"},
     "complib-audit: only one report can go to standard output: give each --format its --output FILE" + usage, 64},
    {"two_outputs_for_one_format", {"--output", "a.json", "--format", "json", "--output", "b.json", "cells.json"},
     "complib-audit: --output is given twice for one --format" + usage, 64},
    {"one_output_for_two_formats", {"--format", "json", "--output", "a.json", "--format", "sarif", "--output",
                                    "a.json", "cells.json"},
     "complib-audit: --output a.json is given twice" + usage, 64},
    {"artifacts_not_one_for_each_document", {"--artifact", "cells.db", "cells.json", "parts.json"},
     "complib-audit: give --artifact once for each document, or not at all" + usage, 64},
    {"empty_artifact", {"--format", "codequality", "--artifact", "", "cells.json"},
     "complib-audit: --artifact is empty: give the path of the file the document's findings lie in" + usage, 64},
    {"located_report_of_standard_input", {"--format", "codequality", "-"},
     "complib-audit: a document from standard input needs --artifact PATH for the sarif and codequality reports" +
         usage,
     64},
    {"unknown_option", {"--fix", "cells.json"}, "complib-audit: unknown option --fix" + usage, 64},
    {"unknown_option_with_help", {"--help", "--fix"}, "complib-audit: unknown option --fix" + usage, 64},
    {"option_without_value", {"cells.json", "--baseline"}, "complib-audit: --baseline needs a value" + usage, 64},
    {"standard_input_twice", {"-", "-"}, "complib-audit: standard input can be only one of the inputs" + usage, 64},
    {"standard_input_as_baseline_and_document", {"--baseline", "-", "-"},
     "complib-audit: standard input can be only one of the inputs" + usage, 64},
    {"standard_input_as_approvals_and_baseline", {"--approvals", "-", "--baseline", "-", "cells.json"},
     "complib-audit: standard input can be only one of the inputs" + usage, 64},
    {"cut_document", {"cut.json"}, "complib-audit: cut.json: document cut short at byte 459: the dump did not complete", 65},
    {"parts_before_cells", {"parts.json", "cells.json"},
     "complib-audit: parts.json: a parts document at byte 8: the cell document comes first: give cells.json before parts.json", 65},
    {"parts_twice", {"parts.json", "parts.json"},
     "complib-audit: parts.json: a parts document at byte 8: a cell document is needed", 65},
    {"byte_order_mark", {"marked.json"}, "complib-audit: marked.json: a UTF-8 byte order mark at byte 0" + mark_advice, 65},
    {"byte_order_mark_second", {"cells.json", "marked.json"},
     "complib-audit: marked.json: a UTF-8 byte order mark at byte 0" + mark_advice, 65},
    {"utf16", {"utf16.json"}, "complib-audit: utf16.json: UTF-16 text at byte 0" + utf16_advice, 65},
    {"utf16_big_endian", {"utf16be.json"}, "complib-audit: utf16be.json: UTF-16 text at byte 0" + utf16_advice, 65},
    {"utf16_without_a_mark", {"utf16-unmarked.json"},
     "complib-audit: utf16-unmarked.json: UTF-16 text at byte 0" + utf16_advice, 65},
    {"database", {"cells.db"}, "complib-audit: cells.db: not JSON at byte 0" + database_advice, 65},
    {"binary_database", {"cells.json", "binary.db"}, "complib-audit: binary.db: not UTF-8 at byte 0" + database_advice, 65},
    {"baseline_not_a_report", {"--baseline", "not-a-report.json", "cells.json"},
     "complib-audit: not-a-report.json: not a complib-audit check report at byte 29", 65},
    {"baseline_without_a_scheme", {"--baseline", "earlier.json", "cells.json"},
     "complib-audit: earlier.json: fingerprints of an earlier scheme at byte 48" + make_again, 65},
    {"baseline_of_another_scheme", {"--baseline", "other.json", "cells.json"},
     "complib-audit: other.json: fingerprints of an earlier scheme at byte 63" + make_again, 65},
    {"baseline_of_the_previous_scheme", {"--baseline", "previous.json", "cells.json"},
     "complib-audit: previous.json: fingerprints of an earlier scheme at byte 63" + make_again, 65},
    {"baseline_with_a_byte_order_mark", {"--baseline", "marked-baseline.json", "cells.json"},
     "complib-audit: marked-baseline.json: a UTF-8 byte order mark at byte 0: complib-audit writes none; remove the "
     "file's first 3 bytes (EF BB BF), or write the baseline again with cmd.exe's >",
     65},
    {"baseline_in_utf16", {"--baseline", "utf16-baseline.json", "cells.json"},
     "complib-audit: utf16-baseline.json: UTF-16 text at byte 0: the baseline is UTF-8 as complib-audit writes it, "
     "which Windows PowerShell 5's > re-encodes; write it byte for byte with cmd.exe's > or PowerShell 7.4's",
     65},
    {"baseline_findings_twice", {"--baseline", "findings-twice.json", "cells.json"},
     "complib-audit: findings-twice.json: \"findings\" is given twice at byte 88", 65},
    {"baseline_fingerprint_twice", {"--baseline", "fingerprint-twice.json", "cells.json"},
     "complib-audit: fingerprint-twice.json: \"fingerprint\" is given twice at byte 123", 65},
    // The approvals, then the baseline, then the documents.
    {"approvals_before_a_missing_document", {"--approvals", "bad-approvals.json", "cells.json", "missing.json"},
     "complib-audit: bad-approvals.json: " + approvals_shape, 64},
    {"approvals_before_a_missing_baseline", {"--baseline", "missing.json", "--approvals", "bad-approvals.json", "cells.json"},
     "complib-audit: bad-approvals.json: " + approvals_shape, 64},
    {"missing_approvals_before_a_bad_baseline", {"--baseline", "not-a-report.json", "--approvals", "missing.json", "cells.json"},
     "complib-audit: missing.json: cannot be opened", 66},
    {"baseline_before_a_missing_document", {"--baseline", "not-a-report.json", "missing.json"},
     "complib-audit: not-a-report.json: not a complib-audit check report at byte 29", 65},
    {"missing_document", {"cells.json", "missing.json"}, "complib-audit: missing.json: cannot be opened", 66},
    // A name's line end and terminal escape leave the line one line of text.
    {"missing_document_named_with_control_characters", {"cells.json", "mi\x1b[2Jss\ning\x7f.json"},
     "complib-audit: mi\\x1B[2Jss\\x0Aing\\x7F.json: cannot be opened", 66},
    {"missing_baseline", {"--baseline", "missing.json", "cells.json"}, "complib-audit: missing.json: cannot be opened", 66},
    {"report_cannot_be_written", {"--output", std::string("no-folder") + separator + "report.txt", "cells.json"},
     std::string("complib-audit: write failed: no-folder") + separator + "report.txt", 74},
    {"second_report_cannot_be_written",
     {"--format", "json", "--output", "a.json", "--format", "sarif", "--output",
      std::string("no-folder") + separator + "a.sarif", "cells.json"},
     std::string("complib-audit: write failed: no-folder") + separator + "a.sarif", 74},
    // A name the file system takes, but not with the temporary's 20 characters more.
    {"temporary_name_too_long", {"--output", std::string(240, 'r'), "cells.json"},
     "complib-audit: write failed: " + std::string(240, 'r') +
         ": the name of its temporary is too long; give --output a shorter name",
     74},
    // A temporary's name of the longest length, refused for another reason.
    {"temporary_name_at_the_longest", {"--output", "no-folder" + std::string(separator) + std::string(235, 'r'),
                                       "cells.json"},
     "complib-audit: write failed: no-folder" + std::string(separator) + std::string(235, 'r'), 74},
};

INSTANTIATE_TEST_SUITE_P(Statuses, CheckStatusTest, ::testing::ValuesIn(status_cases),
                         [](const ::testing::TestParamInfo<StatusCase>& info) { return info.param.name; });

// Two reports into one file, however it is spelt, or one into the other's
// temporary, would lose one of them: refused before anything is written.
TEST_F(CheckTest, OutputsThatNameOneFileAreRefusedBeforeAnythingIsWritten) {
    document("cells.json", "cell", old_faults);
    // The folder has to exist for a path through sub and back up to lead to the same file.
    std::filesystem::create_directory(folder_ + separator + "sub");
    const std::string here = std::string(".") + separator;
    const std::string up = std::string("sub") + separator + ".." + separator;
    const std::string line_end = ": name another file for the report";
    // A temporary's name is the report's name, .complib-audit-, a number and .tmp. The rows try
    // the edges of that number: 0, 12 and 4294967295 are refused, while 00, an empty number and
    // 18446744073709551616, which is 2 to the power 64, are taken as ordinary names. The name
    // link.json is a hard link to the first file, made when first_exists is set.
    const struct {
        std::string first;
        std::string second;
        bool first_exists;
        std::string refusal;  // empty: both reports are written, the second over a file of its own
    } cases[] = {
        {"a.json", here + "a.json", false, "--output " + here + "a.json names the file of --output a.json"},
        {"a.json", up + "a.json", true, "--output " + up + "a.json names the file of --output a.json"},
        {"a.json", "link.json", true, "--output link.json names the file of --output a.json"},
        {"a.json", "a.json.complib-audit-0.tmp", false,
         "--output a.json.complib-audit-0.tmp names the temporary of --output a.json"},
        {"a.json.complib-audit-12.tmp", here + "a.json", true,
         "--output a.json.complib-audit-12.tmp names the temporary of --output " + here + "a.json"},
#ifdef _WIN32
        {"a.json", "A.JSON", false, "--output A.JSON names the file of --output a.json"},
        {"a.json", "A.json.COMPLIB-AUDIT-3.TMP", false,
         "--output A.json.COMPLIB-AUDIT-3.TMP names the temporary of --output a.json"},
#endif
        {"a.json", "a.json.complib-audit-4294967295.tmp", false,
         "--output a.json.complib-audit-4294967295.tmp names the temporary of --output a.json"},
        {"a.json", "a.json.complib-audit-00.tmp", false, ""},
        {"a.json", "a.json.complib-audit-18446744073709551616.tmp", false, ""},
        {"a.json", "18446744073709551616.tmp", false, ""},
        {"a.json", "a.json.complib-audit-.tmp", true, ""},
        {"a.json", "b.json", true, ""},
    };
    const std::string earlier = "an earlier report";
    for (const auto& pair : cases) {
        SCOPED_TRACE(pair.first + " and " + pair.second);
        // Rows reuse names, so what an earlier row left is removed first. Removing a file that is
        // not there is no error, but making the hard link would fail if link.json still existed.
        std::filesystem::remove(folder_ + separator + pair.first);
        std::filesystem::remove(folder_ + separator + pair.second);
        std::filesystem::remove(folder_ + separator + "link.json");
        if (pair.first_exists) {
            write_file(pair.first, earlier);
            // A hard link is a second name for the same file, and nothing in the two names shows
            // it. The row that uses it passes only if the program compares the files themselves
            // and not just their paths.
            std::filesystem::create_hard_link(folder_ + separator + pair.first, folder_ + separator + "link.json");
        }
        // Puts old content under the second name as well, so the check below proves that the
        // report replaced it. In the refused rows this is left out, as the second name may be the
        // first file itself.
        if (pair.refusal.empty()) {
            write_file(pair.second, earlier);
        }
        // Taken after the row's files are set up and before the run, so that a refusal which
        // leaves a new file or a temporary behind shows as a difference.
        const std::vector<std::string> files = files_left();
        const ToolRun run = check(
            {"--format", "json", "--output", pair.first, "--format", "sarif", "--output", pair.second, "cells.json"});
        if (pair.refusal.empty()) {
            EXPECT_EQ(run.err, "");
            EXPECT_EQ(run.status, 1u);
            // Both formats start with a brace and the earlier text does not, so the first
            // character shows that each file holds a new report. The status is 1 because of the
            // error in old_faults.
            EXPECT_EQ(read_binary_file(folder_ + separator + pair.first).substr(0, 1), "{");
            EXPECT_EQ(read_binary_file(folder_ + separator + pair.second).substr(0, 1), "{");
            continue;
        }
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "complib-audit: " + pair.refusal + line_end + text_end);
        EXPECT_EQ(run.status, 64u);
        EXPECT_EQ(files_left(), files);
        if (pair.first_exists) {
            // An existing report has to survive the refusal with its content unchanged, which the
            // list of file names alone would not show.
            EXPECT_EQ(read_binary_file(folder_ + separator + pair.first), earlier);
        }
    }
}

TEST_F(CheckTest, AFullDiskIsAFailedReport) {
    document("cells.json", "cell", old_faults);
    // Standard output goes to a device that takes no data. The findings alone would give status 1,
    // so 74 shows that the failed write decides the status and that a lost report is not passed
    // off as a finished check.
    stdout_target = full_device;
    const ToolRun checked = check({"cells.json"});
    EXPECT_EQ(checked.status, 74u);
}

TEST_F(CheckTest, OneFailingMemberOfEveryRecordIsOneFinding) {
    std::string database = "generate cells 100000 1\n";
    // Generated pins are numbered through all the cells, and with 1 pin in each, pin n belongs to
    // cell n. So every one of the 100000 cells gets one failure of the same getter with the same
    // result.
    for (int pin = 1; pin <= 100000; ++pin) {
        database += "GetPinPadstackName " + std::to_string(pin) + " -2147467259 null\n";
    }
    document("cells.json", "cell", database);
    const ToolRun checked = check({"cells.json"});
    // Failures are grouped by member and result, so the report stays one line however many records
    // fail. Five names are listed and the other 100000 - 5 = 99995 are counted. The finding is a
    // warning, which keeps the status at 0.
    EXPECT_EQ(checked.out, std::string("cells.json: *: warning: pin / padstack: the getter failed with hr -2147467259 "
                                       "(0x80004005), 100000 times in 100000 cells: \"C1\", \"C2\", \"C3\", \"C4\", "
                                       "\"C5\" and 99995 more [getter-failed]") +
                               text_end + "0 errors, 1 warning, 0 suppressed" + text_end);
    EXPECT_EQ(checked.status, 0u);
}

}  // namespace
