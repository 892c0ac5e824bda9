// Cell records: description and pins with name, padstack, location and rotation.
#include <string>

#include "documents.h"
#include "harness.h"

namespace {


// A pin whose getters all fall back to the stand-in's defaults.
std::string bare_pin(int id) {
    // Each result reads -1 and each text null. The rotation is still a number, 0, while the
    // location becomes null: xy_raw depends on the getter's result, rotation_raw does not.
    return "{\"id\":" + std::to_string(id) +
           R"(,"name":{"hr":-1,"value":null},"padstack":{"hr":-1,"value":null},)"
           R"("location_hr":-1,"rotation_hr":-1,"rotation_raw":0,"xy_raw":null})";
}

using CellBody = ToolTest;

// Record 13 has no GetPins line and so an empty list. A negative result hides the text given with
// it, so neither "not read" may appear, but the empty description of 14 stays an empty string,
// since its result is 0. Pin 8 fails on name and location only, and its padstack and rotation are
// still written.
TEST_F(CellBody, WorkedExamples) {
    const ToolRun run = dump("cell", R"(
records 12 13 14
GetName 12 0 "SOIC8"
GetDescription 12 0 "8-pin small outline"
GetPins 12 0 [101]
GetPinName 101 0 "1"
GetPinPadstackName 101 0 "RECT_60X24"
GetPinLocation 101 0 -1905 1270
GetPinRotation 101 0 90

GetName 13 0 "R0603"
GetDescription 13 -1 "not read"

GetName 14 0 "TWO-PIN"
GetDescription 14 0 ""
GetPins 14 0 [7 8]
GetPinName 7 0 "A"
GetPinPadstackName 7 0 "P1"
GetPinLocation 7 0 0 0
GetPinRotation 7 0 0
GetPinName 8 -1 "not read"
GetPinPadstackName 8 0 "P1"
GetPinLocation 8 -1 5 5
GetPinRotation 8 0 0
)");
    EXPECT_EQ(run.out,
              cell_open +
                  R"({"id":12,"name":"SOIC8","description":{"hr":0,"value":"8-pin small outline"},"pins":[{"id":101,"name":{"hr":0,"value":"1"},"padstack":{"hr":0,"value":"RECT_60X24"},"location_hr":0,"rotation_hr":0,"rotation_raw":90,"xy_raw":[-1905,1270]}]},)"
                  R"({"id":13,"name":"R0603","description":{"hr":-1,"value":null},"pins":[]},)"
                  R"({"id":14,"name":"TWO-PIN","description":{"hr":0,"value":""},"pins":[{"id":7,"name":{"hr":0,"value":"A"},"padstack":{"hr":0,"value":"P1"},"location_hr":0,"rotation_hr":0,"rotation_raw":0,"xy_raw":[0,0]},{"id":8,"name":{"hr":-1,"value":null},"padstack":{"hr":0,"value":"P1"},"location_hr":-1,"rotation_hr":0,"rotation_raw":0,"xy_raw":null}]})" +
                  closing(3));
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0u);
}

// Result 1 of pin 1 is no failure, as only negative results are, so its pair is written. Pin 2
// succeeds with a null pointer, pin 3 fails with a pair at hand and pin 4 has neither: all three
// give null. The rotation has no such condition: pin 3 fails and still shows 270, and one scripted
// as - shows 0.
TEST_F(CellBody, LocationPairOnlyWithASuccessfulResultAndASetPointer) {
    const ToolRun run = dump("cell", R"(
records 1
GetName 1 0 "C"
GetDescription 1 0 "d"
GetPins 1 0 [1 2 3 4]
GetPinLocation 1 1 -7 2147483647
GetPinLocation 2 0 null
GetPinLocation 3 -1 5 6
GetPinLocation 4 -2147483648 null
GetPinRotation 1 0 -90
GetPinRotation 2 1 -
GetPinRotation 3 -1 270
GetPinRotation 4 -1 -
)");
    // The script names no pin, so these two fields are alike in all four.
    const std::string pin_texts =
        R"(,"name":{"hr":-1,"value":null},"padstack":{"hr":-1,"value":null},)";
    EXPECT_EQ(run.out,
              cell_open + R"({"id":1,"name":"C","description":{"hr":0,"value":"d"},"pins":[)" +
                  "{\"id\":1" + pin_texts +
                  R"("location_hr":1,"rotation_hr":0,"rotation_raw":-90,"xy_raw":[-7,2147483647]},)" +
                  "{\"id\":2" + pin_texts +
                  R"("location_hr":0,"rotation_hr":1,"rotation_raw":0,"xy_raw":null},)" +
                  "{\"id\":3" + pin_texts +
                  R"("location_hr":-1,"rotation_hr":-1,"rotation_raw":270,"xy_raw":null},)" +
                  "{\"id\":4" + pin_texts +
                  R"("location_hr":-2147483648,"rotation_hr":-1,"rotation_raw":0,"xy_raw":null}]})" +
                  closing(1));
    EXPECT_EQ(run.status, 0u);
}

// The stand-in overwrites the id array at its next call, so reading the
// vendor's array after the pin getters would show other ids.
TEST_F(CellBody, PinListIsCopiedWithDuplicatesAndNegativeIdsInOrder) {
    // Pin 4 is written twice and -2 after it: the ids are neither merged, sorted nor checked for
    // their sign.
    const ToolRun run = dump("cell", "records 1\nGetName 1 0 \"C\"\nGetPins 1 0 [4 4 -2]\n");
    EXPECT_EQ(run.out, cell_open + R"({"id":1,"name":"C","description":{"hr":-1,"value":null},"pins":[)" +
                           bare_pin(4) + "," + bare_pin(4) + "," + bare_pin(-2) + "]}" + closing(1));
    EXPECT_EQ(run.status, 0u);
}

// The case pins_above_the_limit in the table below asks for 100001 ids, one more than here, and is
// refused. The expected text runs to about 14 million characters.
TEST_F(CellBody, ListOfExactlyTheLimitIsWrittenWhole) {
    const ToolRun run = dump("cell", "records 1\nGetName 1 0 \"BIG\"\nGetPins 1 0 [1..100000]\n");
    std::string expected = cell_open + R"({"id":1,"name":"BIG","description":{"hr":-1,"value":null},"pins":[)";
    for (int pin = 1; pin <= 100000; ++pin) {
        expected += (pin > 1 ? "," : "") + bare_pin(pin);
    }
    expected += "]}" + closing(1);
    EXPECT_TRUE(same_document(run.out, expected));
    EXPECT_EQ(run.status, 0u);
}

// The count decides: two ids stand behind the pointer, but neither becomes a pin.
TEST_F(CellBody, EmptyListIgnoresItsPointer) {
    const ToolRun run = dump("cell", "records 1\nGetName 1 0 \"C\"\nGetPins 1 0 count=0 [1 2]\n");
    EXPECT_EQ(run.out, cell_open +
                           R"({"id":1,"name":"C","description":{"hr":-1,"value":null},"pins":[]})" +
                           closing(1));
    EXPECT_EQ(run.status, 0u);
}

// This variant lacks GetPinLocation, yet the run ends with 0. Looking the pin exports up before a
// pin is met would break that; location_missing below runs the same variant with one pin and stops
// with 9.
TEST_F(CellBody, PinExportsAreNeededOnlyWhenACellHasPins) {
    const ToolRun run = dump("cell", "records 1 2\nGetName 1 0 \"A\"\nGetName 2 0 \"B\"\n",
                             "cell-without-location");
    EXPECT_EQ(run.out, cell_open +
                           R"({"id":1,"name":"A","description":{"hr":-1,"value":null},"pins":[]},)"
                           R"({"id":2,"name":"B","description":{"hr":-1,"value":null},"pins":[]})" +
                           closing(2));
    EXPECT_EQ(run.status, 0u);
}

// One cell and one pin with every getter scripted. The cases below append their lines, and a
// second GetPins line for record 12 has to take the place of the one here.
const char one_cell[] = R"(
records 12
GetName 12 0 "SOIC8"
GetDescription 12 0 "d"
GetPins 12 0 [101]
GetPinName 101 0 "1"
GetPinPadstackName 101 0 "P"
GetPinLocation 101 0 1 2
GetPinRotation 101 0 90
)";

class CellBodyFailure : public ToolTest, public ::testing::WithParamInterface<BodyFailure> {};

// Standard output breaks off after the last finished part, with no closing text. stderr_into_trace
// has to be set before the run, as the message is compared in the trace, together with the vendor
// calls, and not through run.err.
TEST_P(CellBodyFailure, StopsWhereTheFailureIs) {
    const BodyFailure& failure = GetParam();
    stderr_into_trace = true;
    const ToolRun run = dump("cell", std::string(one_cell) + failure.database, failure.variant);
    EXPECT_EQ(run.out, cell_open + R"({"id":12,"name":"SOIC8")" + failure.out);
    EXPECT_EQ(run.status, 9u);
    EXPECT_EQ(read_trace(), released_trace("cell", database_path(),
                                           "read failed: " + std::string(failure.message) + "\r\n"));
}

// What follows the name when the pin list is refused: the pins key is written only once the list
// has been accepted.
const char description[] = R"(,"description":{"hr":0,"value":"d"})";
// A pin's id is out before its name getter is found missing, but the name key is not.
const char pin_open[] = R"(,"description":{"hr":0,"value":"d"},"pins":[{"id":101)";
// Ends before location_hr for a missing rotation getter too, so nothing of the location is written
// until both getters are found.
const char pin_texts[] =
    R"(,"description":{"hr":0,"value":"d"},"pins":[{"id":101,"name":{"hr":0,"value":"1"},"padstack":{"hr":0,"value":"P"})";

// A missing export is reported by its decorated name, a negative result as a failed getter, and a
// bad count as an invalid list: below zero, above zero without an array, or over 100000. A
// negative result is enough by itself: -5 with five good ids still fails. An empty output text
// means that the record stops right after its name.
INSTANTIATE_TEST_SUITE_P(
    Table, CellBodyFailure,
    ::testing::Values(
        BodyFailure{"description_missing", "cell-without-description", "", "",
                    "?GetDescription@CellDB@@UAGJHPAPBD@Z"},
        BodyFailure{"pins_missing", "cell-without-pins", "", description,
                    "?GetPins@CellDB@@UAGJHPAPBHPAH@Z"},
        BodyFailure{"pins_result_negative", "full", "GetPins 12 -1 [101]\n", description,
                    "Native getter failed"},
        BodyFailure{"pins_result_negative_before_a_valid_count", "full",
                    "GetPins 12 -5 count=5 [1 2 3 4 5]\n", description, "Native getter failed"},
        BodyFailure{"pins_count_negative", "full", "GetPins 12 0 count=-1 [101]\n", description,
                    "Invalid native list"},
        BodyFailure{"pins_count_without_array", "full", "GetPins 12 0 count=3 null\n", description,
                    "Invalid native list"},
        BodyFailure{"pins_above_the_limit", "full", "GetPins 12 0 [1..100001]\n", description,
                    "Invalid native list"},
        BodyFailure{"pin_name_missing", "cell-without-pin-name", "", pin_open,
                    "?GetPinName@CellDB@@UAGJHPAPBD@Z"},
        BodyFailure{"padstack_missing", "cell-without-padstack", "",
                    R"(,"description":{"hr":0,"value":"d"},"pins":[{"id":101,"name":{"hr":0,"value":"1"})",
                    "?GetPinPadstackName@CellDB@@UAGJHPAPBD@Z"},
        BodyFailure{"location_missing", "cell-without-location", "", pin_texts,
                    "?GetPinLocation@CellDB@@UAGJHPAPBH@Z"},
        BodyFailure{"rotation_missing", "cell-without-rotation", "", pin_texts,
                    "?GetPinRotation@CellDB@@UAGJHPAH@Z"}),
    body_failure_name);

}  // namespace
