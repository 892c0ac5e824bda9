// A record's digest must change with every member of the record: the diff
// compares in detail only the records whose digests differ, so a member the
// digest missed would hide its changes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "audit/diff/record_digest.h"

namespace {

// A getter that succeeded with a text. text("") is still a text that is there, unlike the null
// that a change makes with value.reset().
Getter text(const char* value) {
    return Getter{0, std::string(value)};
}

// The result members not set here keep their defaults, which must differ from the -1 that the
// changes assign.
Cell sample_cell() {
    Cell cell;
    cell.id = 12;
    cell.name = "R0603";
    cell.description = text("Chip resistor");
    CellPin pin;
    pin.id = 1;
    pin.name = text("1");
    pin.padstack = text("RECT");
    pin.rotation_raw = 90;
    // The location must be there, since the changes of x and y reach through it.
    pin.xy_raw = std::make_pair(-775, 0);
    // Two pins that differ only in id and name: enough for a swap to change the record, while the
    // order of pins is all that the swap alters.
    cell.pins = {pin, pin};
    cell.pins[1].id = 2;
    cell.pins[1].name = text("2");
    return cell;
}

// The changes index properties[0] and symbols[0].pins[1], so the sample needs at least one
// property and a symbol with two pins.
Part sample_part() {
    Part part;
    part.id = 30;
    part.name = "RES";
    part.part_name = text("Resistor");
    part.part_label = text("R");
    part.top_cell_name = text("R0603");
    part.bottom_cell_name = text("");
    // The numbers 7, 3 and 41 are all different from the 8, 4 and 42 assigned later, so each of
    // those assignments is a real change.
    part.properties = {Property{7, 3, 41, text("Value"), text("10k")}};
    part.symbols = {Symbol{5, text("RES"), {SymbolPin{51, text("A"), 0, 1}, SymbolPin{52, text("B"), 0, 2}}}};
    return part;
}

// Each change is a label, printed when the digest fails to notice it, and a function that edits
// the record in place.
template <typename Record>
using Changes = std::vector<std::pair<const char*, std::function<void(Record&)>>>;

// The sample is digested twice first, because a digest that varied from call to call would pass
// every inequality below. Each change then gets a fresh copy, so that one change cannot cover for
// another that the digest misses. A change that leaves the record equal to the sample fails too.
template <typename Record>
void expect_each_change_seen(const Record& sample, const Changes<Record>& changes) {
    const RecordDigest before = record_digest(sample);
    EXPECT_EQ(record_digest(sample), before);
    for (const auto& [what, change] : changes) {
        Record changed = sample;
        change(changed);
        EXPECT_NE(record_digest(changed), before) << what;
    }
}

// Nothing lists the members of a record by itself: a member added to Cell or CellPin is checked
// only once a change for it stands here.
TEST(RecordDigest, ChangesWithEveryMemberOfACell) {
    expect_each_change_seen<Cell>(sample_cell(), {
        {"id", [](Cell& c) { c.id = 13; }},
        {"name", [](Cell& c) { c.name = "R0805"; }},
        {"description result", [](Cell& c) { c.description.hr = 1; }},
        {"description text", [](Cell& c) { c.description.value = "Chip resistor "; }},
        {"description null", [](Cell& c) { c.description.value.reset(); }},
        {"a pin more", [](Cell& c) { c.pins.push_back(c.pins[0]); }},
        {"pins swapped", [](Cell& c) { std::swap(c.pins[0], c.pins[1]); }},
        {"pin id", [](Cell& c) { c.pins[1].id = 3; }},
        {"pin name", [](Cell& c) { c.pins[1].name.value = "3"; }},
        {"padstack", [](Cell& c) { c.pins[1].padstack.value = "ROUND"; }},
        {"padstack result", [](Cell& c) { c.pins[1].padstack.hr = -1; }},
        {"location result", [](Cell& c) { c.pins[1].location_hr = -1; }},
        {"rotation result", [](Cell& c) { c.pins[1].rotation_hr = -1; }},
        {"rotation", [](Cell& c) { c.pins[1].rotation_raw = 270; }},
        {"x", [](Cell& c) { c.pins[1].xy_raw->first = 775; }},
        {"y", [](Cell& c) { c.pins[1].xy_raw->second = 1; }},
        {"no location", [](Cell& c) { c.pins[1].xy_raw.reset(); }},
        // Texts laid out without their lengths would run into each other.
        {"text moved between members", [](Cell& c) {
             // Joined without lengths, "2" and "RECT" give "2RECT", and so do "2R" and "ECT". The
             // digest must tell the two apart.
             c.pins[1].name.value = "2R";
             c.pins[1].padstack.value = "ECT";
         }},
    });
}

// As for cells, a new member of Part, Property, Symbol or SymbolPin needs its own change here.
// Nested records are changed one member at a time, so that a failure's label points to the member
// missed.
TEST(RecordDigest, ChangesWithEveryMemberOfAPart) {
    expect_each_change_seen<Part>(sample_part(), {
        {"id", [](Part& p) { p.id = 31; }},
        {"name", [](Part& p) { p.name = "RES2"; }},
        {"part name", [](Part& p) { p.part_name.value = "Resistor 10k"; }},
        {"label", [](Part& p) { p.part_label.value = "RN"; }},
        {"top cell", [](Part& p) { p.top_cell_name.value = "R0805"; }},
        {"bottom cell", [](Part& p) { p.bottom_cell_name.value = "R0603"; }},
        {"property id", [](Part& p) { p.properties[0].property_id = 8; }},
        {"registry id", [](Part& p) { p.properties[0].registry_id = 4; }},
        {"value id", [](Part& p) { p.properties[0].value_id = 42; }},
        {"property name", [](Part& p) { p.properties[0].name.value = "Tolerance"; }},
        {"property text", [](Part& p) { p.properties[0].text.value = "1k"; }},
        {"no property", [](Part& p) { p.properties.clear(); }},
        {"symbol id", [](Part& p) { p.symbols[0].id = 6; }},
        {"symbol name", [](Part& p) { p.symbols[0].name.value = "R"; }},
        {"symbol pin id", [](Part& p) { p.symbols[0].pins[1].id = 53; }},
        {"symbol pin name", [](Part& p) { p.symbols[0].pins[1].name.value = "C"; }},
        {"ordinal result", [](Part& p) { p.symbols[0].pins[1].ordinal_hr = -1; }},
        {"ordinal", [](Part& p) { p.symbols[0].pins[1].ordinal = 3; }},
        {"a symbol pin moved to another symbol", [](Part& p) {
             // Pin 52 is copied into the new symbol before pop_back() drops it from the first.
             // Read in order, the pins are 51 and 52 both before and after; only the symbol that
             // holds pin 52 and the added symbol itself differ.
             p.symbols.push_back(Symbol{6, text("RES"), {p.symbols[0].pins[1]}});
             p.symbols[0].pins.pop_back();
         }},
    });
}

}  // namespace
