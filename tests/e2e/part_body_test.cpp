// Part records: texts, properties with their names and values, and symbols
// with their pins and ordinals.
#include <string>

#include "documents.h"
#include "harness.h"

namespace {


// Feeds the dump tool small part databases and compares the JSON it prints with text built by
// hand. A database line gives a getter, an id, the result code and then the value or ids the
// getter hands back; the tool follows those ids from part to property and symbol, and from symbol
// to pin. The first tests cover complete documents, the table at the end covers documents cut off
// by a failure. The text here is what the four part texts become when the database has no line for
// them.
const char no_part_texts[] =
    R"(,"part_name":{"hr":-1,"value":null},"part_label":{"hr":-1,"value":null},)"
    R"("top_cell_name":{"hr":-1,"value":null},"bottom_cell_name":{"hr":-1,"value":null})";

using PartBody = ToolTest;

// The ids chain the lines together: part 30 lists property 7, GetProperty turns 7 into registry id
// 3 and value id 41, and those give the name "Value" and the text "10k". Property 8 of part 32
// also has registry id 3, so it takes its name from the line written under part 30.
TEST_F(PartBody, WorkedExamples) {
    const ToolRun run = dump("parts", R"(
records 30 31 32
GetPartNumber 30 0 "RES-10K"
GetPartName 30 0 "Resistor"
GetPartLabel 30 0 "R"
GetTopCellName 30 0 "R0603"
GetBottomCellName 30 0 ""
GetPartProperties 30 0 [7]
GetProperty 7 0 3 41
GetPrpName 3 0 "Value"
GetValueText 41 0 "10k"
GetSymDfnList 30 0 [5]
GetSymDfnName 5 0 "RES"
GetSymPinList 5 0 [51]
GetSymPinName 51 0 "A"
GetSymPinOrdinal 51 0 1

GetPartNumber 31 0 "SPARE-1"
GetPartName 31 0 "Spare"
GetPartLabel 31 0 null
GetTopCellName 31 -1 "not read"
GetBottomCellName 31 -1 null

GetPartNumber 32 0 "D-1N4148"
GetPartName 32 0 "Diode"
GetPartLabel 32 0 "D"
GetTopCellName 32 0 "SOD123"
GetBottomCellName 32 0 ""
GetPartProperties 32 0 [8 9]
GetProperty 8 0 3 42
GetProperty 9 0 4 43
GetValueText 42 0 "1N4148"
GetPrpName 4 0 "Height"
GetValueText 43 -1 "not read"
GetSymDfnList 32 0 [6 7]
GetSymDfnName 6 0 "BODY"
GetSymPinList 6 0 []
GetSymDfnName 7 0 "DIODE"
GetSymPinList 7 0 [71]
GetSymPinName 71 0 "K"
GetSymPinOrdinal 71 -1 -
)");
    // Part 31 shows the two kinds of nothing: a null text with result 0 is printed as an empty
    // string, while a negative result is printed as null even when the database holds a text ("not
    // read"). Pin 71 has a failed ordinal, printed as -1 with its result code. None of these stops
    // the run, so the status stays 0.
    EXPECT_EQ(run.out,
              parts_open +
                  R"({"id":30,"name":"RES-10K","part_name":{"hr":0,"value":"Resistor"},"part_label":{"hr":0,"value":"R"},"top_cell_name":{"hr":0,"value":"R0603"},"bottom_cell_name":{"hr":0,"value":""},"properties":[{"property_id":7,"registry_id":3,"value_id":41,"name":{"hr":0,"value":"Value"},"text":{"hr":0,"value":"10k"}}],"symbols":[{"id":5,"name":{"hr":0,"value":"RES"},"pins":[{"id":51,"name":{"hr":0,"value":"A"},"ordinal_hr":0,"ordinal":1}]}]},)"
                  R"({"id":31,"name":"SPARE-1","part_name":{"hr":0,"value":"Spare"},"part_label":{"hr":0,"value":""},"top_cell_name":{"hr":-1,"value":null},"bottom_cell_name":{"hr":-1,"value":null},"properties":[],"symbols":[]},)"
                  R"({"id":32,"name":"D-1N4148","part_name":{"hr":0,"value":"Diode"},"part_label":{"hr":0,"value":"D"},"top_cell_name":{"hr":0,"value":"SOD123"},"bottom_cell_name":{"hr":0,"value":""},"properties":[{"property_id":8,"registry_id":3,"value_id":42,"name":{"hr":0,"value":"Value"},"text":{"hr":0,"value":"1N4148"}},{"property_id":9,"registry_id":4,"value_id":43,"name":{"hr":0,"value":"Height"},"text":{"hr":-1,"value":null}}],"symbols":[{"id":6,"name":{"hr":0,"value":"BODY"},"pins":[]},{"id":7,"name":{"hr":0,"value":"DIODE"},"pins":[{"id":71,"name":{"hr":0,"value":"K"},"ordinal_hr":-1,"ordinal":-1}]}]})" +
                  closing(3));
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0u);
}

// A dash in the database leaves that output of the getter unwritten. The result 1 is positive and
// so no failure: the run goes on with both ids at -1, prints them and looks up name and text under
// -1.
TEST_F(PartBody, PropertyWithUntouchedIdsAsksTheGettersForMinusOne) {
    const ToolRun run = dump("parts", R"(
records 1
GetPartNumber 1 0 "P"
GetPartProperties 1 0 [5]
GetProperty 5 1 - -
GetPrpName -1 0 "registry -1"
GetValueText -1 0 "value -1"
)");
    EXPECT_EQ(run.out, parts_open + R"({"id":1,"name":"P")" + no_part_texts +
                           R"(,"properties":[{"property_id":5,"registry_id":-1,"value_id":-1,"name":{"hr":0,"value":"registry -1"},"text":{"hr":0,"value":"value -1"}}],"symbols":[]})" +
                           closing(1));
    EXPECT_EQ(run.status, 0u);
}

// Symbol 10 has pins 11 and 12, symbol 20 has pin 21. Pins carried over from the first symbol, or
// a comma wrongly put before pin 21, would show in the exact comparison. Pin 21 also has a
// positive result with its ordinal unwritten, which is printed as 2 and -1.
TEST_F(PartBody, EachSymbolStartsItsOwnPinArray) {
    const ToolRun run = dump("parts", R"(
records 1
GetPartNumber 1 0 "P"
GetSymDfnList 1 0 [10 20]
GetSymPinList 10 0 [11 12]
GetSymPinList 20 0 [21]
GetSymPinOrdinal 11 0 1
GetSymPinOrdinal 12 0 2
GetSymPinOrdinal 21 2 -
)");
    // Serves symbols as well as pins: neither has a name line in this database, and both print a
    // missing name alike.
    const std::string pin_name = R"(,"name":{"hr":-1,"value":null})";
    EXPECT_EQ(run.out, parts_open + R"({"id":1,"name":"P")" + no_part_texts +
                           R"(,"properties":[],"symbols":[)" + R"({"id":10)" + pin_name +
                           R"(,"pins":[{"id":11)" + pin_name + R"(,"ordinal_hr":0,"ordinal":1},{"id":12)" +
                           pin_name + R"(,"ordinal_hr":0,"ordinal":2}]},{"id":20)" + pin_name +
                           R"(,"pins":[{"id":21)" + pin_name +
                           R"(,"ordinal_hr":2,"ordinal":-1}]}]})" + closing(1));
    EXPECT_EQ(run.status, 0u);
}

// The part has no properties and its symbol no pins, so neither getter is called and its absence
// goes unnoticed. The failure table below runs the same two variants on a part that does reach
// them, and there the status is 9.
TEST_F(PartBody, PropertyAndOrdinalExportsAreNeededOnlyWhenReached) {
    const std::string database = "records 1\nGetPartNumber 1 0 \"P\"\nGetSymDfnList 1 0 [3]\n";
    const std::string expected = parts_open + R"({"id":1,"name":"P")" + no_part_texts +
                                 R"(,"properties":[],"symbols":[{"id":3,"name":{"hr":-1,"value":null},"pins":[]}]})" +
                                 closing(1);
    for (const char* variant : {"parts-without-property", "parts-without-ordinal"}) {
        const ToolRun run = dump("parts", database, variant);
        EXPECT_EQ(run.out, expected) << variant;
        EXPECT_EQ(run.status, 0u) << variant;
    }
}

// The expected text has two parts, each with two properties, one symbol and two pins. It is built
// with the numbering the generator must follow, so a change to the generator has to be made here
// as well.
TEST_F(PartBody, GeneratedPartsInFull) {
    const ToolRun run = dump("parts", "generate parts 2 2 1 2\n");
    std::string expected = parts_open;
    for (int part = 1; part <= 2; ++part) {
        const std::string n = std::to_string(part);
        expected += (part > 1 ? "," : "");
        expected += "{\"id\":" + n + ",\"name\":\"PN" + n + "\",\"part_name\":{\"hr\":0,\"value\":\"part " + n +
                    "\"},\"part_label\":{\"hr\":0,\"value\":\"U" + n +
                    "\"},\"top_cell_name\":{\"hr\":0,\"value\":\"C" + n +
                    "\"},\"bottom_cell_name\":{\"hr\":0,\"value\":\"\"},\"properties\":[";
        for (int k = 1; k <= 2; ++k) {
            // Property and value ids run on across the parts: the first property of part 2 is (2 -
            // 1) * 2 + 1 = 3.
            const std::string q = std::to_string((part - 1) * 2 + k);
            // Registry ids start again at 1 in each part, so both parts use the names "prop1" and
            // "prop2".
            const std::string r = std::to_string(k);
            expected += (k > 1 ? "," : "");
            expected += "{\"property_id\":" + q + ",\"registry_id\":" + r + ",\"value_id\":" + q +
                        ",\"name\":{\"hr\":0,\"value\":\"prop" + r +
                        "\"},\"text\":{\"hr\":0,\"value\":\"value " + q + "\"}}";
        }
        expected += "],\"symbols\":[{\"id\":" + n + ",\"name\":{\"hr\":0,\"value\":\"SYM" + n +
                    "\"},\"pins\":[";
        for (int k = 1; k <= 2; ++k) {
            // Pin ids run on like the property ids, 3 and 4 in part 2, while the ordinal is the
            // place within the symbol and starts again at 1.
            const std::string t = std::to_string((part - 1) * 2 + k);
            expected += (k > 1 ? "," : "");
            expected += "{\"id\":" + t + ",\"name\":{\"hr\":0,\"value\":\"SP" + t +
                        "\"},\"ordinal_hr\":0,\"ordinal\":" + std::to_string(k) + "}";
        }
        // Closes, in this order, the pins, the symbol, the list of symbols and the part.
        expected += "]}]}";
    }
    EXPECT_EQ(run.out, expected + closing(2));
    EXPECT_EQ(run.status, 0u);
}

// A part with every field filled in, to which each failure row appends its own lines. The rows
// count on a later line replacing an earlier one for the same getter and id: "GetProperty 8 -1 4
// 42" overrides the line for property 8 here.
const char one_part[] = R"(
records 30
GetPartNumber 30 0 "RES"
GetPartName 30 0 "N"
GetPartLabel 30 0 "L"
GetTopCellName 30 0 "T"
GetBottomCellName 30 0 "B"
GetPartProperties 30 0 [7 8]
GetProperty 7 0 3 41
GetProperty 8 0 4 42
GetPrpName 3 0 "Value"
GetPrpName 4 0 "Power"
GetValueText 41 0 "10k"
GetValueText 42 0 "1/8W"
GetSymDfnList 30 0 [5]
GetSymDfnName 5 0 "RES"
GetSymPinList 5 0 [51]
GetSymPinName 51 0 "A"
GetSymPinOrdinal 51 0 1
)";

// These macros hold the output of one_part up to successive points, each built on the one before.
// They are macros because adjacent string literals join at compile time, which lets a table row
// add its own ending and still be one literal.
#define TEXTS_1 R"(,"part_name":{"hr":0,"value":"N"})"
#define TEXTS_2 TEXTS_1 R"(,"part_label":{"hr":0,"value":"L"})"
#define TEXTS_3 TEXTS_2 R"(,"top_cell_name":{"hr":0,"value":"T"})"
// Ends inside the opened list of properties: the bracket is printed before the list is asked for,
// so a failing GetPartProperties leaves it open.
#define TEXTS TEXTS_3 R"(,"bottom_cell_name":{"hr":0,"value":"B"},"properties":[)"
#define PROPERTY_1 R"({"property_id":7,"registry_id":3,"value_id":41,"name":{"hr":0,"value":"Value"},"text":{"hr":0,"value":"10k"}})"
// Left without its closing brace, since the three ids are printed before the name is looked up.
// PROPERTIES adds the rest.
#define PROPERTY_2_IDS R"({"property_id":8,"registry_id":4,"value_id":42)"
#define PROPERTIES TEXTS PROPERTY_1 "," PROPERTY_2_IDS R"(,"name":{"hr":0,"value":"Power"},"text":{"hr":0,"value":"1/8W"}}],"symbols":[)"
#define SYMBOL PROPERTIES R"({"id":5)"
#define SYMBOL_PINS SYMBOL R"(,"name":{"hr":0,"value":"RES"},"pins":[)"
#define SYMBOL_PIN SYMBOL_PINS R"({"id":51)"

class PartBodyFailure : public ToolTest, public ::testing::WithParamInterface<BodyFailure> {};

TEST_P(PartBodyFailure, StopsWhereTheFailureIs) {
    const BodyFailure& failure = GetParam();
    // Has to be set before the run. It puts the error line into the same trace as the library's
    // calls, so the comparison below also fixes where the message stands among the releases.
    stderr_into_trace = true;
    const ToolRun run = dump("parts", std::string(one_part) + failure.database, failure.variant);
    // There is no closing text: output stops at the failure and the document stays incomplete.
    // Status 9 is what tells a caller so.
    EXPECT_EQ(run.out, parts_open + R"({"id":30,"name":"RES")" + failure.out);
    EXPECT_EQ(run.status, 9u);
    EXPECT_EQ(read_trace(), released_trace("parts", database_path(),
                                           "read failed: " + std::string(failure.message) + "\r\n"));
}

// The rows follow the order in which a part is printed, so the expected output grows down the
// table. Where an export is missing, the message is its decorated name and no database line is
// added. The rows on "full" have every export and fail through the data: a negative result gives
// "Native getter failed", while a negative count, a count without an array or a list of 100001 ids
// gives "Invalid native list".
INSTANTIATE_TEST_SUITE_P(
    Table, PartBodyFailure,
    ::testing::Values(
        BodyFailure{"part_name_missing", "parts-without-part-name", "", "",
                    "?GetPartName@PartsDB@@UAGJHPAPBD@Z"},
        BodyFailure{"part_label_missing", "parts-without-part-label", "", TEXTS_1,
                    "?GetPartLabel@PartsDB@@UAGJHPAPBD@Z"},
        BodyFailure{"top_cell_name_missing", "parts-without-top-cell-name", "", TEXTS_2,
                    "?GetTopCellName@PartsDB@@UAGJHPAPBD@Z"},
        BodyFailure{"bottom_cell_name_missing", "parts-without-bottom-cell-name", "", TEXTS_3,
                    "?GetBottomCellName@PartsDB@@UAGJHPAPBD@Z"},
        BodyFailure{"properties_missing", "parts-without-properties", "", TEXTS,
                    "?GetPartProperties@PartsDB@@UAGJHPAPBHPAH@Z"},
        BodyFailure{"properties_result_negative", "full", "GetPartProperties 30 -1 [7]\n", TEXTS,
                    "Native getter failed"},
        BodyFailure{"properties_count_negative", "full", "GetPartProperties 30 0 count=-1 [7]\n",
                    TEXTS, "Invalid native list"},
        BodyFailure{"property_missing", "parts-without-property", "", TEXTS,
                    "?GetProperty@PartsDB@@UAGJHPAH0@Z"},
        BodyFailure{"second_property_fails", "full", "GetProperty 8 -1 4 42\n", TEXTS PROPERTY_1,
                    "Native getter failed"},
        BodyFailure{"property_name_missing", "parts-without-property-name", "",
                    TEXTS R"({"property_id":7,"registry_id":3,"value_id":41)",
                    "?GetPrpName@PartsDB@@UAGJHPAPBD@Z"},
        BodyFailure{"value_text_missing", "parts-without-value-text", "",
                    TEXTS R"({"property_id":7,"registry_id":3,"value_id":41,"name":{"hr":0,"value":"Value"})",
                    "?GetValueText@PartsDB@@UAGJHPAPBD@Z"},
        BodyFailure{"symbols_missing", "parts-without-symbols", "", PROPERTIES,
                    "?GetSymDfnList@PartsDB@@UAGJHPAPBHPAH@Z"},
        BodyFailure{"symbols_count_without_array", "full", "GetSymDfnList 30 0 count=3 null\n",
                    PROPERTIES, "Invalid native list"},
        BodyFailure{"symbol_name_missing", "parts-without-symbol-name", "", SYMBOL,
                    "?GetSymDfnName@PartsDB@@UAGJHPAPBD@Z"},
        BodyFailure{"symbol_pins_missing", "parts-without-symbol-pins", "", SYMBOL_PINS,
                    "?GetSymPinList@PartsDB@@UAGJHPAPBHPAH@Z"},
        BodyFailure{"symbol_pins_result_negative", "full", "GetSymPinList 5 -2147483648 [51]\n",
                    SYMBOL_PINS, "Native getter failed"},
        BodyFailure{"symbol_pins_above_the_limit", "full", "GetSymPinList 5 0 [1..100001]\n",
                    SYMBOL_PINS, "Invalid native list"},
        BodyFailure{"symbol_pin_name_missing", "parts-without-symbol-pin-name", "", SYMBOL_PIN,
                    "?GetSymPinName@PartsDB@@UAGJHPAPBD@Z"},
        BodyFailure{"ordinal_missing", "parts-without-ordinal", "",
                    SYMBOL_PIN R"(,"name":{"hr":0,"value":"A"})",
                    "?GetSymPinOrdinal@PartsDB@@UAGJHPAH@Z"}),
    body_failure_name);

}  // namespace
