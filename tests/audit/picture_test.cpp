// The pictures' geometry, worked out in integers so that every build writes
// the same digits: the pieces of each picture where an error would show.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "audit/page/picture.h"

namespace {

// Every mark is named "1", so a case with several pins tells them apart by their coordinates
// alone. Leaving out `from` means no old location, and passing a null `at` gives a pin without a
// location, which the picture counts in a line of text and does not draw.
PinMark mark(PinChange change, std::optional<Xy> at, std::optional<Xy> from = std::nullopt) {
    PinMark made;
    made.change = change;
    made.name = "1";
    made.at = at;
    made.from = from;
    return made;
}

// The angles go in as given, not reduced to one turn, so the cases can pass values outside 0 to
// 360: 450 must draw like 90 (tick straight up, y 48 to 34), -180 like 180 and -270 like 90.
PinMark rotated(std::int32_t old_rotation, std::int32_t rotation) {
    PinMark made = mark(PinChange::rotated, Xy{0, 0});
    made.old_rotation = old_rotation;
    made.rotation = rotation;
    return made;
}

// Takes its mark by value and hands back the changed copy, so it can wrap a call of `mark` inside
// a case.
PinMark flagged(PinMark made) {
    made.flagged = true;
    return made;
}

// The pins lie 100 apart on one horizontal line. Drawn 300 px wide that is 3 px a unit, which puts
// pin 2 at 218 + 300 = 518 in the part pictures.
Cell two_pin_cell() {
    Cell cell;
    cell.name = "C";
    for (const std::int32_t x : {0, 100}) {
        CellPin pin;
        // Derives the name from the place: 0 / 100 + 1 gives "1" and 100 / 100 + 1 gives "2".
        pin.name.value = std::to_string(x / 100 + 1);
        pin.xy_raw = Xy{x, 0};
        cell.pins.push_back(pin);
    }
    return cell;
}

// A part of one symbol S whose pins are named A, B, ... with these ordinals.
Part part(const std::vector<std::int32_t>& ordinals) {
    Part made;
    made.name = "P";
    // The same name as the shared cell's. The picture drawn without a top cell quotes it in its
    // message, "holding C".
    made.top_cell_name.value = "C";
    Symbol symbol;
    symbol.name.value = "S";
    for (const std::int32_t ordinal : ordinals) {
        SymbolPin pin;
        // The name comes from the number of pins already added, so it must be read before the
        // push_back: the first is A, the tenth J, as in the row "S / J (10)". Past 26 pins the
        // names would stop being letters.
        pin.name.value = std::string(1, static_cast<char>('A' + symbol.pins.size()));
        pin.ordinal = ordinal;
        symbol.pins.push_back(pin);
    }
    made.symbols.push_back(symbol);
    return made;
}

// One picture and the text to look for in it. Each string in `shown` is searched for on its own,
// so their order does not matter, but literals written without a comma between them join into one
// string and so also fix the order and adjacency of those elements. `draw` is a function so that
// the drawing happens inside the test, not while the table is built.
struct PictureCase {
    const char* name;
    std::function<std::string()> draw;
    std::vector<std::string> shown;
    std::vector<std::string> absent;
};

// GoogleTest finds this by argument-dependent lookup and prints a failing case by its name instead
// of as raw bytes.
void PrintTo(const PictureCase& picture_case, std::ostream* out) {
    *out << picture_case.name;
}

// Kept at namespace scope so that the lambdas below can take its address without capturing
// anything, and it outlives every call.
const Cell cell = two_pin_cell();

// Expected numbers follow from a 48 px margin and a longer side of 300 px, with y turned upwards.
// In the diagonal move the longer side is 40 units, so 7.5 px a unit: (30,40) lands at x = 48 +
// 225 = 273, y = 48. The arrow starts 6 px from the old centre and its tip stops 7 px short of the
// new one, so the 10 px move two cases later has no room for it.
const PictureCase picture_cases[] = {
    // 73 * (300 / 73) is a little over 300 in doubles: the picture stays 300 px wide.
    {"a_span_whose_scale_is_inexact",
     [] { return cell_picture({mark(PinChange::same, Xy{0, 0}), mark(PinChange::same, Xy{73, 0})}, 1); },
     {"width=\"396.0\" height=\"126.0\"", "<circle class=\"new\" cx=\"348.0\" cy=\"48.0\" r=\"4.0\"/>",
      "<line class=\"bar\" x1=\"48.0\" y1=\"112.0\" x2=\"89.1\" y2=\"112.0\"/>", "10 xy_raw, base unit code 1"},
     {}},
    {"no_pin_placed",
     [] { return cell_picture({mark(PinChange::same, std::nullopt)}, std::nullopt); },
     {"width=\"96.0\" height=\"126.0\"", "x2=\"49.0\"", "<p class=\"unplaced\">Pins without a location: 1</p>"},
     {"<circle"}},
    {"a_flagged_pin_is_ringed",
     [] { return cell_picture({flagged(mark(PinChange::same, Xy{5, 5}))}, std::nullopt); },
     {"width=\"96.0\" height=\"126.0\"", "data-flagged=\"\"",
      "<circle class=\"flag\" cx=\"48.0\" cy=\"48.0\" r=\"9.0\"/>"},
     {}},
    {"a_diagonal_move",
     [] { return cell_picture({mark(PinChange::moved, Xy{30, 40}, Xy{0, 0})}, std::nullopt); },
     {"<circle class=\"old\" cx=\"48.0\" cy=\"348.0\" r=\"5.0\"/>"
      "<line class=\"arrow\" x1=\"51.6\" y1=\"343.2\" x2=\"264.6\" y2=\"59.2\"/>"
      "<path class=\"head\" d=\"M268.8,53.6 L267.4,61.3 L261.8,57.1 Z\"/>"
      "<rect class=\"new\" x=\"268.5\" y=\"43.5\" width=\"9.0\" height=\"9.0\"/>",
      "data-raw-length=\"10\"><line class=\"bar\" x1=\"48.0\" y1=\"412.0\" x2=\"123.0\" y2=\"412.0\"/>"},
     {}},
    // The arrow's pieces along an irrational direction, each rounded to the nearest tenth.
    {"a_move_at_45_degrees",
     [] { return cell_picture({mark(PinChange::moved, Xy{10, 10}, Xy{0, 0})}, std::nullopt); },
     {"<line class=\"arrow\" x1=\"52.2\" y1=\"343.8\" x2=\"338.1\" y2=\"57.9\"/>"
      "<path class=\"head\" d=\"M343.1,52.9 L340.6,60.4 L335.6,55.4 Z\"/>"},
     {}},
    {"a_move_too_short_for_an_arrow",
     [] { return cell_picture({mark(PinChange::moved, Xy{0, 0}, Xy{0, 1}), mark(PinChange::same, Xy{0, 30})},
                              std::nullopt); },
     {"<circle class=\"old\" cx=\"48.0\" cy=\"338.0\" r=\"5.0\"/><rect"}, {"arrow"}},
    {"rotations_as_degrees_counterclockwise",
     [] { return cell_picture({rotated(450, 45), rotated(-180, -270)}, std::nullopt); },
     {"<line class=\"tick old\" x1=\"48.0\" y1=\"48.0\" x2=\"48.0\" y2=\"34.0\"/>"
      "<line class=\"tick new\" x1=\"48.0\" y1=\"48.0\" x2=\"57.9\" y2=\"38.1\"/>",
      "<line class=\"tick old\" x1=\"48.0\" y1=\"48.0\" x2=\"34.0\" y2=\"48.0\"/>"
      "<line class=\"tick new\" x1=\"48.0\" y1=\"48.0\" x2=\"48.0\" y2=\"34.0\"/>"},
     {}},
    // The legend's rotated key: its new tick rises above the key's top.
    {"legend", [] { return picture_legend(); },
     {"<g class=\"rotated\"><circle class=\"new\" cx=\"38.0\" cy=\"12.0\" r=\"4.0\"/>"
      "<line class=\"tick old\" x1=\"38.0\" y1=\"12.0\" x2=\"52.0\" y2=\"12.0\"/>"
      "<line class=\"tick new\" x1=\"38.0\" y1=\"12.0\" x2=\"38.0\" y2=\"-2.0\"/></g>"},
     {}},
    // B removed: its dot hollow, its old line to pin 2, which is now ringed.
    {"part_drawing_its_top_cell",
     [] {
         // A named local because the old part is passed by pointer, null where there is none. Rows
         // are 16 px apart, so B's dot sits at 48 + 16 = 64.
         const Part old_part = part({1, 2});
         // With false the cell is drawn here under the id "top-1"; with true, as in the next case,
         // the picture only refers to that id by a use element.
         return part_picture(&old_part, part({1}), TopCell{&cell, "top-1", false});
     },
     {"width=\"566.0\" height=\"126.0\"", "<circle class=\"new\" cx=\"162.0\" cy=\"48.0\" r=\"3.5\"/>",
      "<line class=\"map old\" x1=\"162.0\" y1=\"64.0\" x2=\"518.0\" y2=\"48.0\"/>"
      "<circle class=\"old\" cx=\"162.0\" cy=\"64.0\" r=\"3.5\"/>",
      "<g id=\"top-1\"><g class=\"pin same\" data-pin=\"1\"",
      "</g><g class=\"ring\" data-pin=\"2\" data-flagged=\"\"><circle class=\"flag\" cx=\"518.0\" cy=\"48.0\" "
      "r=\"9.0\"/></g>"},
     {"<use", "data-pin=\"1\" data-flagged"}},
    {"part_referring_to_its_top_cell",
     [] { return part_picture(nullptr, part({2}), TopCell{&cell, "top-1", true}); },
     {"<use href=\"#top-1\"/><g class=\"ring\" data-pin=\"1\" data-flagged=\"\"><circle class=\"flag\" "
      "cx=\"218.0\""},
     {"<g id=", "class=\"pin same\"", "data-pin=\"2\" data-flagged"}},
    {"part_without_its_top_cell_as_high_as_its_rows",
     [] { return part_picture(nullptr, part({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), TopCell{}); },
     {"width=\"266.0\" height=\"238.0\"", "<text class=\"row\" x=\"4\" y=\"187.0\">S / J (10)</text>",
      "<p class=\"no-cell\">Without its top cell: give the cell document with --cells, holding C.</p>"},
     {"<line", "class=\"scale\""}},
};

class PictureTest : public ::testing::TestWithParam<PictureCase> {};

TEST_P(PictureTest, DrawsEachPieceWhereItBelongs) {
    const std::string picture = GetParam().draw();
    for (const std::string& piece : GetParam().shown) {
        // An expectation, not an assertion, so one run reports all missing pieces, each with the
        // whole picture.
        EXPECT_NE(picture.find(piece), std::string::npos) << piece << "\nin " << picture;
    }
    // Searched in the whole text, so a short string such as "arrow" rules out that word anywhere,
    // class names included.
    for (const std::string& piece : GetParam().absent) {
        EXPECT_EQ(picture.find(piece), std::string::npos) << piece << "\nin " << picture;
    }
}

// The case name becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Pictures, PictureTest, ::testing::ValuesIn(picture_cases),
                         [](const ::testing::TestParamInfo<PictureCase>& info) { return std::string(info.param.name); });

}  // namespace
