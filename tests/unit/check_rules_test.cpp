// The check's rules on records built in code: what each finds, and where it
// cannot decide.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "audit/check/cell_rules.h"
#include "audit/check/cross_rules.h"
#include "audit/check/getter_failures.h"
#include "audit/check/part_rules.h"

namespace {

// Small builders assemble cells and parts in memory with getters that succeeded, and the tests
// then repeat, change or break what they need. A rule appends to a Findings list the test owns,
// and whole lists are compared, so that a missing, extra or reordered finding fails the test. The
// rules that hold parts against cells share a RecordIndex, which also gathers what the parts
// place, so the search for unused cells has to come after them. Getter failures work in two steps:
// records are noted first, then one report covers them together.
constexpr std::int32_t failed = -2147467259;

// Result 0 with a value is a getter that succeeded; the tests write a failed one as {failed,
// std::nullopt}.
Getter text(const char* value) {
    return {0, std::string(value)};
}

// The padstack is the same for each pin made here and the other members keep what CellPin starts
// with, so pins differ by name and spot alone.
CellPin pin(const char* name, std::int32_t x, std::int32_t y) {
    CellPin pin;
    pin.name = text(name);
    pin.padstack = text("PAD");
    pin.xy_raw = std::make_pair(x, y);
    return pin;
}

// Pins come by value, so a caller can pass a braced list or a vector it goes on using; the copy is
// moved into the cell.
Cell cell(const char* name, std::vector<CellPin> pins) {
    Cell cell;
    cell.name = name;
    cell.description = text("");
    cell.pins = std::move(pins);
    return cell;
}

SymbolPin symbol_pin(const char* name, std::int32_t ordinal) {
    // In the order of the members: id, name, ordinal_hr, ordinal. The 0 before the ordinal marks
    // it as known; a test that wants it unknown sets ordinal_hr afterwards.
    return {0, text(name), 0, ordinal};
}

// Takes one list of pins per symbol. Each symbol is named "SYM", so findings can tell them apart
// only by the number after the name, as in symbol "SYM" #2.
Part part(const char* name, const char* top, std::vector<std::vector<SymbolPin>> symbols) {
    Part part;
    part.name = name;
    part.part_name = part.part_label = text("");
    part.top_cell_name = text(top);
    part.bottom_cell_name = text("");
    // Not const, so that the pins can be moved out of the parameter, which is the function's own
    // copy.
    for (auto& pins : symbols) {
        part.symbols.push_back({0, text("SYM"), std::move(pins)});
    }
    return part;
}

// "rule-id record path | message" for each finding.
std::vector<std::string> lines(const Findings& found) {
    std::vector<std::string> shown;
    for (const Finding& finding : found) {
        // An empty path still leaves the spaces on both sides of it, hence the double space in
        // "cell-without-pins C2  |".
        shown.push_back(std::string(rule_info(finding.rule).id) + " " + finding.record + " " + finding.path + " | " +
                        finding.message);
    }
    return shown;
}

// Pin numbers count from 1 over the whole cell, while the # after a name counts among the pins of
// that name: the third pin of C1 is 3 in "pins 1, 3, 5" but pin "A" #2 in the overlap. Three equal
// names make one finding, not one per pair.
TEST(CheckRules, CellRulesNameTheCellAndItsPins) {
    Findings found;
    check_cell(cell("C1", {pin("A", 0, 0), pin("", 5, 5), pin("A", 0, 0), pin("B", 1, 1), pin("A", 2, 2)}), found);
    // Goes into the same list: findings are appended, and those of the first cell stay in front.
    check_cell(cell("C2", {}), found);
    EXPECT_EQ(lines(found), (std::vector<std::string>{
                                "empty-pin-name C1 pin \"\" | pin 2 of cell \"C1\" has an empty name",
                                "duplicate-pin-name C1 pin \"A\" | cell \"C1\" has 3 pins named \"A\": pins 1, 3, 5",
                                "overlapping-pins C1 xy_raw [0, 0] | cell \"C1\" has 2 pins at [0, 0]: pin \"A\" #1, pin \"A\" #2",
                                "cell-without-pins C2  | cell \"C2\" has no pins",
                            }));
}

// A cell of more pins than the grouping holds in itself: repeats among the
// first pins and the last are found alike.
TEST(CheckRules, CellRulesFindRepeatsAmongManyPins) {
    std::vector<CellPin> pins;
    std::vector<std::string> names;
    for (int at = 1; at <= 40; ++at) {
        names.push_back("P" + std::to_string(at));
    }
    names[39] = "P1";  // pin 40 repeats pin 1
    names[17] = "P17";  // pin 18 repeats pin 17
    for (int at = 1; at <= 40; ++at) {
        // Pin 33 goes to (33, 2), off the diagonal where the others stand, so pin 2, moved there
        // below, meets it and no other pin.
        pins.push_back(pin(names[at - 1].c_str(), at, at == 33 ? 2 : at));
    }
    pins[1].xy_raw = std::make_pair(33, 2);  // pin 2 at the spot of pin 33
    Findings found;
    check_cell(cell("C1", pins), found);
    // A name that is used once in the cell carries no #, as in pin "P2", pin "P33".
    EXPECT_EQ(lines(found),
              (std::vector<std::string>{
                  "duplicate-pin-name C1 pin \"P1\" | cell \"C1\" has 2 pins named \"P1\": pins 1, 40",
                  "duplicate-pin-name C1 pin \"P17\" | cell \"C1\" has 2 pins named \"P17\": pins 17, 18",
                  "overlapping-pins C1 xy_raw [33, 2] | cell \"C1\" has 2 pins at [33, 2]: pin \"P2\", pin \"P33\"",
              }));
}

// A cell of as many pins as the grouping holds in itself, whose names and
// spots differ only where they fall in one bucket of the grouping's cheap
// test ("3" and "S", (1, 1) and (32, 1)), but for the repeats of pin 2's
// name and pin 1's spot.
TEST(CheckRules, CellRulesTellApartKeysOfOneBucket) {
    std::vector<std::string> names;
    for (int at = 1; at <= 16; ++at) {
        names.push_back(std::to_string(at));
    }
    // Index 13 is pin 14 and index 14 is pin 15, so the names run 1 to 13, S, 2, 16. The character
    // codes of "S" and "3" are 32 apart (0x53 and 0x33), and the two must still count as different
    // names.
    names[13] = "S";
    names[14] = "2";
    std::vector<CellPin> pins;
    for (int at = 1; at <= 16; ++at) {
        pins.push_back(pin(names[at - 1].c_str(), at, at));
    }
    // Pin 10 gets (32, 1), which must not be taken for the (1, 1) of pin 1; pin 16 gets (1, 1) and
    // is a true repeat.
    pins[9].xy_raw = std::make_pair(32, 1);
    pins[15].xy_raw = std::make_pair(1, 1);
    Findings found;
    check_cell(cell("C1", pins), found);
    EXPECT_EQ(lines(found),
              (std::vector<std::string>{
                  "duplicate-pin-name C1 pin \"2\" | cell \"C1\" has 2 pins named \"2\": pins 2, 15",
                  "overlapping-pins C1 xy_raw [1, 1] | cell \"C1\" has 2 pins at [1, 1]: pin \"1\", pin \"16\"",
              }));
}

TEST(CheckRules, CellRulesDecideNothingOnWhatAGetterDidNotGive) {
    Cell unknown = cell("C1", {pin("A", 0, 0), pin("A", 0, 0), pin("B", 1, 1)});
    // With all values known, pins 1 and 2 would share the name "A" and the spot (0, 0). Taking the
    // name from one and the spot from the other leaves a single known value in each pair, so
    // neither rule may report.
    unknown.pins[0].name = {failed, std::nullopt};
    unknown.pins[1].xy_raw.reset();
    Findings found;
    check_cell(unknown, found);
    // The streamed text is evaluated only when the expectation fails, so lines(found)[0] is not
    // reached with an empty list.
    EXPECT_TRUE(found.empty()) << lines(found)[0];
}

TEST(CheckRules, PartRulesLookInsideEachSymbol) {
    // Symbol #2 repeats the pin name and the ordinal of symbol #1 without a finding, since both
    // are compared within one symbol only.
    Part both = part("P1", "C1", {{symbol_pin("A", 1), symbol_pin("A", 1)}, {symbol_pin("A", 1)}});
    // Properties are duplicates by name alone: their ids and texts differ here.
    both.properties = {{1, 1, 1, text("Value"), text("1k")}, {2, 2, 2, text("Value"), text("2k")}};
    Findings found;
    check_part(both, found);
    EXPECT_EQ(lines(found),
              (std::vector<std::string>{
                  "duplicate-property P1 property \"Value\" | part \"P1\" has 2 properties named \"Value\"",
                  "duplicate-symbol-pin P1 symbol \"SYM\" #1 / pin \"A\" | symbol \"SYM\" #1 of part \"P1\" has 2 pins named \"A\"",
                  "duplicate-ordinal P1 symbol \"SYM\" #1 / ordinal 1 | symbol \"SYM\" #1 of part \"P1\" has 2 pins with ordinal 1: pin \"A\" #1, pin \"A\" #2",
              }));
}

TEST(CheckRules, CrossRulesHoldOrdinalsAgainstTheTopCellsPins) {
    RecordIndex cells(0);
    // The last argument is the cell's number of pins: 3 for C3, none for C9.
    cells.add("C3", 1, 3);
    cells.add("C9", 2, 0);
    Findings found;
    // Ordinals in range run from 1 to the top cell's pin count, here 3, so 4 and 0 both fall
    // outside. The symbols are taken together when looking for unmapped pins: symbol #2 has no
    // ordinal 1, but pin A of symbol #1 covers it, which leaves pins 2 and 3.
    Part placed = part("P1", "C3", {{symbol_pin("A", 1), symbol_pin("B", 4)}, {symbol_pin("C", 0)}});
    placed.bottom_cell_name = text("NOPE");
    check_part_against_cells(placed, cells, found);
    // With the top cell unknown there is no pin count to hold ordinal 7 against, so P2 gets the
    // one finding about the cell's name.
    check_part_against_cells(part("P2", "MISSING", {{symbol_pin("A", 7)}}), cells, found);
    // Has to follow the part checks: it is given no parts and depends on what those checks left in
    // the index. Called first, it would have no way to know that P1 places C3.
    check_unused_cells(cells, found);
    EXPECT_EQ(lines(found),
              (std::vector<std::string>{
                  "unknown-bottom-cell P1 bottom_cell_name | the bottom cell \"NOPE\" of part \"P1\" is not a cell of the cell library",
                  "ordinal-out-of-range P1 symbol \"SYM\" #1 / pin \"B\" | pin \"B\" of symbol \"SYM\" #1 of part \"P1\" has ordinal 4, outside the 3 pins of its top cell \"C3\"",
                  "ordinal-out-of-range P1 symbol \"SYM\" #2 / pin \"C\" | pin \"C\" of symbol \"SYM\" #2 of part \"P1\" has ordinal 0, outside the 3 pins of its top cell \"C3\"",
                  "unmapped-cell-pin P1 top cell pin #2 | no symbol pin of part \"P1\" has ordinal 2, pin 2 of its top cell \"C3\"",
                  "unmapped-cell-pin P1 top cell pin #3 | no symbol pin of part \"P1\" has ordinal 3, pin 3 of its top cell \"C3\"",
                  "unknown-top-cell P2 top_cell_name | the top cell \"MISSING\" of part \"P2\" is not a cell of the cell library",
                  "unused-cell C9  | no part places cell \"C9\", top or bottom",
              }));
}

// A top cell of more pins than the part's check marks in itself, a count
// that is no multiple of the 32 pins of a word, its last pin mapped or not.
TEST(CheckRules, CrossRulesFindTheUnmappedPinsOfALargeCell) {
    // With 32 pins to a word, counted from pin 1, pin 256 closes the eighth word and pin 257 opens
    // the ninth, so the gaps lie on both sides of that edge. The last pin is mapped with 257 and
    // 270 pins and unmapped with 300.
    const struct {
        int count;
        std::vector<int> unmapped;
    } cases[] = {{257, {1, 256}}, {270, {1, 256, 257}}, {300, {1, 256, 257, 300}}};
    for (const auto& c : cases) {
        RecordIndex cells(0);
        cells.add("C1", 1, static_cast<std::uint32_t>(c.count));
        std::vector<SymbolPin> pins;
        for (int ordinal = 1; ordinal <= c.count; ++ordinal) {
            // Every ordinal but the listed ones gets a symbol pin, so the rule must give back
            // exactly that list, in rising order.
            if (std::find(c.unmapped.begin(), c.unmapped.end(), ordinal) == c.unmapped.end()) {
                pins.push_back(symbol_pin(("S" + std::to_string(ordinal)).c_str(), ordinal));
            }
        }
        Findings found;
        check_part_against_cells(part("P1", "C1", {pins}), cells, found);
        std::vector<std::string> paths;
        for (const Finding& finding : found) {
            paths.push_back(std::string(rule_info(finding.rule).id) + " " + finding.path);
        }
        std::vector<std::string> wanted;
        for (const int ordinal : c.unmapped) {
            wanted.push_back("unmapped-cell-pin top cell pin #" + std::to_string(ordinal));
        }
        EXPECT_EQ(paths, wanted) << c.count << " pins";
    }
}

TEST(CheckRules, AnOrdinalNotKnownLeavesTheCellsPinsUndecided) {
    RecordIndex cells(0);
    cells.add("C3", 1, 3);
    Part unknown = part("P1", "C3", {{symbol_pin("A", 1), symbol_pin("B", 2)}});
    // Pin 3 of C3 has no symbol pin, which would be a finding if both ordinals were known. The
    // second pin still holds a 2, but its failed result means the true ordinal could be another,
    // even 3, so no cell pin may be called unmapped.
    unknown.symbols[0].pins[1].ordinal_hr = failed;
    Findings found;
    check_part_against_cells(unknown, cells, found);
    EXPECT_TRUE(found.empty()) << lines(found)[0];
}

TEST(CheckRules, GetterFailuresGroupByMemberAndResult) {
    GetterFailures failures;
    // Two failing pins in each of 1000 cells give "2000 times in 1000 cells": failures and records
    // are counted apart. The report names the first five cells and sums up the other 995.
    for (int i = 1; i <= 1000; ++i) {
        Cell broken = cell(("C" + std::to_string(i)).c_str(), {pin("A", 0, 0), pin("B", 1, 1)});
        for (CellPin& each : broken.pins) {
            each.padstack = {failed, std::nullopt};
        }
        // Noted long after the first padstack failure, yet reported ahead of it: the findings
        // follow the order of the members, not the order in which failures came in.
        if (i == 500) {
            broken.description = {-1, std::nullopt};
        }
        failures.note_cell(broken);
    }
    Findings found;
    failures.report(found);
    EXPECT_EQ(lines(found),
              (std::vector<std::string>{
                  "getter-failed * description / hr -1 | description: the getter failed with hr -1 (0xFFFFFFFF), 1 time in 1 cell: \"C500\"",
                  "getter-failed * pin / padstack / hr -2147467259 | pin / padstack: the getter failed with hr -2147467259 (0x80004005), 2000 times in 1000 cells: \"C1\", \"C2\", \"C3\", \"C4\", \"C5\" and 995 more",
              }));
}

// A record whose one failed getter is any of its members: each is counted,
// under its own path; with all of them failing, each once, in the order of
// the document's members.
TEST(CheckRules, GetterFailuresCountEachMemberFailingAlone) {
    // A plain function pointer is enough, as the lambdas in the table capture nothing. Each breaks
    // one member and leaves the other two records alone.
    struct MemberCase {
        const char* path;
        void (*fail)(DocumentHead&, Cell&, Part&);
    };
    // In the order of the findings when all fail at once.
    const MemberCase cases[] = {
        {"base_unit_hr", [](DocumentHead& h, Cell&, Part&) { h.base_unit_hr = failed; }},
        {"description", [](DocumentHead&, Cell& c, Part&) { c.description = {failed, std::nullopt}; }},
        {"pin / name", [](DocumentHead&, Cell& c, Part&) { c.pins[1].name = {failed, std::nullopt}; }},
        {"pin / padstack", [](DocumentHead&, Cell& c, Part&) { c.pins[1].padstack = {failed, std::nullopt}; }},
        {"pin / location_hr", [](DocumentHead&, Cell& c, Part&) { c.pins[1].location_hr = failed; }},
        {"pin / rotation_hr", [](DocumentHead&, Cell& c, Part&) { c.pins[1].rotation_hr = failed; }},
        {"part_name", [](DocumentHead&, Cell&, Part& p) { p.part_name = {failed, std::nullopt}; }},
        {"part_label", [](DocumentHead&, Cell&, Part& p) { p.part_label = {failed, std::nullopt}; }},
        {"top_cell_name", [](DocumentHead&, Cell&, Part& p) { p.top_cell_name = {failed, std::nullopt}; }},
        {"bottom_cell_name", [](DocumentHead&, Cell&, Part& p) { p.bottom_cell_name = {failed, std::nullopt}; }},
        {"property / name", [](DocumentHead&, Cell&, Part& p) { p.properties[1].name = {failed, std::nullopt}; }},
        {"property / text", [](DocumentHead&, Cell&, Part& p) { p.properties[1].text = {failed, std::nullopt}; }},
        {"symbol / name", [](DocumentHead&, Cell&, Part& p) { p.symbols[1].name = {failed, std::nullopt}; }},
        {"symbol / pin / name",
         [](DocumentHead&, Cell&, Part& p) { p.symbols[1].pins[1].name = {failed, std::nullopt}; }},
        {"symbol / pin / ordinal_hr", [](DocumentHead&, Cell&, Part& p) { p.symbols[1].pins[1].ordinal_hr = failed; }},
    };
    // Builds fresh records, lets fail break them and only then notes them. The cell needs a second
    // pin, and the part a second property and a second symbol with two pins, because the table
    // breaks elements at index 1. The parameter is generic to take both a pointer from the table
    // and the capturing lambda below.
    const auto found_after = [](const auto& fail) {
        DocumentHead head;
        Cell one_cell = cell("C1", {pin("A", 0, 0), pin("B", 1, 1)});
        Part one_part = part("P1", "C1", {{symbol_pin("A", 1)}, {symbol_pin("A", 1), symbol_pin("B", 2)}});
        one_part.properties = {{1, 1, 1, text("Value"), text("1k")}, {2, 2, 2, text("Tolerance"), text("5%")}};
        fail(head, one_cell, one_part);
        GetterFailures failures;
        failures.note_head(head);
        failures.note_cell(one_cell);
        failures.note_part(one_part);
        Findings found;
        failures.report(found);
        return found;
    };
    std::vector<std::string> all_paths;
    for (const MemberCase& member : cases) {
        const std::string path = std::string(member.path) + " / hr " + std::to_string(failed);
        const Findings found = found_after(member.fail);
        // Ends the test before found[0] could be read from an empty list.
        ASSERT_EQ(found.size(), 1u) << member.path;
        EXPECT_EQ(found[0].path, path);
        all_paths.push_back(path);
    }
    // Runs the whole table on one set of records, so the paths gathered one by one above are also
    // the order expected here.
    const Findings all = found_after([&](DocumentHead& head, Cell& c, Part& p) {
        for (const MemberCase& member : cases) {
            member.fail(head, c, p);
        }
    });
    std::vector<std::string> paths;
    for (const Finding& finding : all) {
        paths.push_back(finding.path);
    }
    EXPECT_EQ(paths, all_paths);
}

}  // namespace
