/*
 * Draws cells and parts as inline SVG figures, and the legend that explains their marks. A picture
 * first gathers its raw points and derives one Frame from them; the shapes, labels and scale bar
 * are then placed through that Frame, so they agree on scale and origin. Small helpers return SVG
 * fragments as strings, which the picture functions join in drawing order, later ones on top. A
 * part's picture adds a column of symbol pins at the left, with lines to the cell pins their
 * ordinals name. The legend reuses mark_shapes, so its keys follow the shapes in the pictures.
 */
#include "audit/page/picture.h"

#include <algorithm>
#include <cmath>

#include "audit/diff/key_matching.h"
#include "audit/page/html_text.h"

namespace {

// Every coordinate is a whole number of tenths of a px, worked out in
// integers: each build then writes the same digits, whatever its floating
// point does with the last bit.
using Tenths = std::int64_t;

constexpr Tenths plot_size = 3000;     // the longer side of the pins' extent
constexpr Tenths margin = 480;         // around it, for the labels
constexpr Tenths scale_room = 300;     // below it, for the scale bar
constexpr Tenths column_width = 1700;  // a part's symbol pins beside its cell
constexpr Tenths row_height = 160;
// A part's picture rings at most this many of its cell's pins that no symbol
// pin maps, and counts the others: a large cell's rings would repeat the
// cell in each picture.
constexpr std::size_t ring_limit = 100;

std::string number(Tenths value) {
    // The sign is split off first because -5 / 10 is 0 and would lose it: -5 gives "-0.5".
    // Negating as unsigned also holds for the smallest 64-bit value, whose positive does not fit
    // the signed type.
    const std::uint64_t size = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    return (value < 0 ? "-" : "") + std::to_string(size / 10) + "." + std::to_string(size % 10);
}

// `n / d` to the nearest integer, a half upwards; `d` > 0.
std::int64_t rounded_quotient(std::int64_t n, std::int64_t d) {
    // This is the floor of (2n + d) / 2d, with the negative branch written out because C++
    // division truncates towards zero. For n = 5, d = 2 it gives 12 / 4 = 3; for n = -5 it gives
    // -(11 / 4) = -2, so -2.5 goes up as well.
    const std::int64_t twice = 2 * n + d;
    return twice >= 0 ? twice / (2 * d) : -((-twice + 2 * d - 1) / (2 * d));
}

std::int64_t integer_sqrt(std::int64_t n) {
    // The floating-point root is only a first guess. The two loops move it to the exact floor, so
    // a different last bit in the guess does not change the result. n must not be negative.
    auto root = static_cast<std::int64_t>(std::sqrt(static_cast<double>(n)));
    while (root * root > n) {
        --root;
    }
    while ((root + 1) * (root + 1) <= n) {
        ++root;
    }
    return root;
}

// `distance` times the share `component` has of a direction whose length
// squared is `squared`, to the nearest tenth: sqrt(q) rounds to
// (floor(sqrt(4 q)) + 1) / 2.
Tenths along(Tenths component, std::int64_t squared, Tenths distance) {
    // Squaring first keeps the work in integers. With component 300, squared 250000 and distance
    // 70, the quotient is 7056, its root 84, and (84 + 1) / 2 = 42, which is 70 times 0.6. squared
    // must not be zero; arrow returns early for short distances and so ensures it. The square
    // drops the sign, which the next line restores.
    const Tenths size = (integer_sqrt(4 * distance * distance * component * component / squared) + 1) / 2;
    return component < 0 ? -size : size;
}

std::string xy_text(const std::optional<Xy>& xy) {
    return xy ? "[" + std::to_string(xy->first) + ", " + std::to_string(xy->second) + "]" : "no location";
}

std::string name_text(const std::optional<std::string>& name) {
    // The name comes back escaped, so callers join it to markup directly and must not escape it
    // again.
    return name ? html_text(*name) : "null";
}

// Raw coordinates to the picture's tenths of a px.
struct Frame {
    // The raw point (min_x, max_y) is the plot's top left corner: it lands at (left, margin). The
    // defaults serve a picture without points and the legend.
    std::int64_t min_x = 0;
    std::int64_t max_y = 0;
    std::int64_t span = plot_size / 10;  // raw units across the plot: 1 px a unit
    Tenths left = margin;
    Tenths width = 2 * margin;
    Tenths height = 2 * margin;
    std::int64_t bar = 1;  // raw units of the scale bar

    // One span serves both axes, so the proportions of the cell are kept. The product is formed in
    // 64 bits, since a 32-bit length times 3000 would not fit in 32.
    Tenths scaled(std::int64_t raw_length) const { return rounded_quotient(raw_length * plot_size, span); }
    Tenths x(std::int32_t raw) const { return left + scaled(raw - min_x); }
    // Raw y grows upwards and SVG y downwards, hence the subtraction from max_y.
    Tenths y(std::int32_t raw) const { return margin + scaled(max_y - raw); }
};

// The longest 1, 2 or 5 times a power of ten within a quarter of `span`.
std::int64_t bar_length(std::int64_t span) {
    std::int64_t length = 1;
    // Candidates come in rising order, so the last that fits is the longest. A span of 1000 allows
    // up to 250 and gives 200; a span below 4 fits none and keeps 1.
    for (std::int64_t step = 1; step <= 1000000000; step *= 10) {
        for (const std::int64_t factor : {1, 2, 5}) {
            if (4 * step * factor <= span) {
                length = step * factor;
            }
        }
    }
    return length;
}

Frame frame_of(const std::vector<Xy>& points, Tenths left) {
    Frame frame;
    frame.left = left;
    // Without points the default span stays, so scaled still has a divisor, and the size covers
    // just the margins and the scale bar's room.
    if (points.empty()) {
        frame.width = left + margin;
        frame.height = 2 * margin + scale_room;
        return frame;
    }
    // The extremes are held in 64 bits because the difference of two 32-bit coordinates can exceed
    // 32 bits.
    std::int64_t min_x = points[0].first, max_x = min_x, min_y = points[0].second, max_y = min_y;
    for (const Xy& point : points) {
        min_x = std::min<std::int64_t>(min_x, point.first);
        max_x = std::max<std::int64_t>(max_x, point.first);
        min_y = std::min<std::int64_t>(min_y, point.second);
        max_y = std::max<std::int64_t>(max_y, point.second);
    }
    frame.min_x = min_x;
    frame.max_y = max_y;
    // At least 1, or a single point, or several at one place, would make scaled divide by zero.
    frame.span = std::max<std::int64_t>({max_x - min_x, max_y - min_y, 1});
    // For points spanning 200 by 100 raw units and left = 480, the longer side becomes 3000 and
    // the other 1500: the width is 480 + 3000 + 480 = 3960 and the height 960 + 1500 + 300 = 2760.
    frame.width = left + frame.scaled(max_x - min_x) + margin;
    frame.height = 2 * margin + frame.scaled(max_y - min_y) + scale_room;
    frame.bar = bar_length(frame.span);
    return frame;
}

// Whole px, upwards.
std::string whole(Tenths length) {
    // 3961 tenths become 3970, written "397.0"; rounding down could cut off the edge of the
    // drawing.
    return number((length + 9) / 10 * 10);
}

std::string svg_open(const Frame& frame, const char* kind) {
    // The same numbers serve as size and as viewBox, so one SVG unit is one px until the style
    // shrinks the picture to the page's width.
    const std::string width = whole(frame.width);
    const std::string height = whole(frame.height);
    return std::string("<svg class=\"picture ") + kind + "\" xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
           width + "\" height=\"" + height + "\" viewBox=\"0 0 " + width + " " + height + "\">";
}

std::string scale_bar(const Frame& frame, std::optional<std::int32_t> base_unit_code) {
    // The bar lies in the room kept at the bottom by frame_of, and its text 12 px lower, 2 px
    // above the edge. Changing scale_room means checking both offsets.
    const Tenths y = frame.height - 140;
    const Tenths x2 = frame.left + frame.scaled(frame.bar);
    std::string unit = base_unit_code ? ", base unit code " + std::to_string(*base_unit_code) : std::string();
    return "<g class=\"scale\" data-raw-length=\"" + std::to_string(frame.bar) + "\"><line class=\"bar\" x1=\"" +
           number(frame.left) + "\" y1=\"" + number(y) + "\" x2=\"" + number(x2) + "\" y2=\"" + number(y) +
           "\"/><text x=\"" + number(frame.left) + "\" y=\"" + number(y + 120) + "\">" +
           std::to_string(frame.bar) + " xy_raw" + unit + "</text></g>";
}

std::string circle(const char* kind, Tenths x, Tenths y, Tenths r) {
    return std::string("<circle class=\"") + kind + "\" cx=\"" + number(x) + "\" cy=\"" + number(y) + "\" r=\"" +
           number(r) + "\"/>";
}

std::string square(const char* kind, Tenths x, Tenths y, Tenths half) {
    return std::string("<rect class=\"") + kind + "\" x=\"" + number(x - half) + "\" y=\"" + number(y - half) +
           "\" width=\"" + number(2 * half) + "\" height=\"" + number(2 * half) + "\"/>";
}

std::string path(const char* kind, const std::string& d) {
    return std::string("<path class=\"") + kind + "\" d=\"" + d + "\"/>";
}

std::string point(Tenths x, Tenths y) {
    return number(x) + "," + number(y);
}

std::string line(const char* kind, Tenths x1, Tenths y1, Tenths x2, Tenths y2) {
    return std::string("<line class=\"") + kind + "\" x1=\"" + number(x1) + "\" y1=\"" + number(y1) + "\" x2=\"" +
           number(x2) + "\" y2=\"" + number(y2) + "\"/>";
}

std::string label(Tenths x, Tenths y, const std::string& text) {
    // The text stands 8 px right of the point and 6 px above it, to clear the mark. It must be
    // escaped already.
    return "<text x=\"" + number(x + 80) + "\" y=\"" + number(y - 60) + "\">" + text + "</text>";
}

// A tick of 14 px from the pin towards its rotation, read as degrees
// counterclockwise. 140 sin d is never within 0.006 of a half for whole
// degrees d, so every build's sine rounds to the same tenth.
std::string tick(const char* kind, Tenths x, Tenths y, std::int32_t rotation) {
    const double radians = static_cast<double>(rotation % 360) * 3.14159265358979323846 / 180;
    // The sine is subtracted because SVG y grows downwards: a rotation of 90 ends 14 px above the
    // pin.
    return line(kind, x, y, x + std::lround(140 * std::cos(radians)), y - std::lround(140 * std::sin(radians)));
}

std::string arrow(Tenths x1, Tenths y1, Tenths x2, Tenths y2) {
    const Tenths dx = x2 - x1, dy = y2 - y1;
    const std::int64_t squared = dx * dx + dy * dy;
    // Places less than 12 px apart get no arrow, as the gaps and the head would not fit between
    // them. The test also keeps a zero length away from the divisions in along.
    if (squared < 120 * 120) {
        return "";
    }
    // The tip stops 7 px before the new place, so the head does not cover the square drawn there.
    // From (0, 0) to (1000, 0) the shaft starts at 60, the head's base is at 860 and its tip at
    // 930.
    const Tenths tip_x = x2 - along(dx, squared, 70), tip_y = y2 - along(dy, squared, 70);
    const Tenths base_x = x2 - along(dx, squared, 140), base_y = y2 - along(dy, squared, 140);
    // The wings are the direction turned by a right angle: the share of dy moves x and the share
    // of dx moves y, with opposite signs. In a horizontal arrow they lie 3.5 px above and below
    // the shaft.
    const Tenths wing_x = along(dy, squared, 35), wing_y = along(dx, squared, 35);
    return line("arrow", x1 + along(dx, squared, 60), y1 + along(dy, squared, 60), base_x, base_y) +
           path("head", "M" + point(tip_x, tip_y) + " L" + point(base_x - wing_x, base_y + wing_y) + " L" +
                            point(base_x + wing_x, base_y - wing_y) + " Z");
}

// What a mark says in its label and its tooltip.
struct MarkText {
    // Both strings are finished markup text, with the names in them escaped, and mark_group
    // inserts them unchanged.
    std::string label;
    std::string title;
};

MarkText mark_text(const PinMark& mark) {
    const std::string name = name_text(mark.name);
    const std::string pin = "pin " + name;
    switch (mark.change) {
    case PinChange::same:
        return {name, pin + " at " + xy_text(mark.at)};
    case PinChange::moved:
        return {name, pin + " moved from " + xy_text(mark.from) + " to " + xy_text(mark.at)};
    case PinChange::added:
        return {name, pin + " added at " + xy_text(mark.at)};
    case PinChange::removed:
        return {name, pin + " removed from " + xy_text(mark.at)};
    case PinChange::renamed:
        return {name_text(mark.old_name) + " \u2192 " + name,
                "pin " + name_text(mark.old_name) + " renamed " + name + " at " + xy_text(mark.at)};
    case PinChange::rotated:
        return {name + " " + std::to_string(mark.old_rotation) + "\u2192" + std::to_string(mark.rotation),
                pin + " rotated from " + std::to_string(mark.old_rotation) + " to " + std::to_string(mark.rotation)};
    case PinChange::padstack:
        return {name + " " + name_text(mark.old_padstack) + "\u2192" + name_text(mark.padstack),
                pin + " padstack " + name_text(mark.old_padstack) + " \u2192 " + name_text(mark.padstack)};
    }
    return {};
}

std::string mark_shapes(const PinMark& mark, const Frame& frame) {
    std::string shapes;
    // The old ring and the arrow come first, so the new square is drawn over them.
    if (mark.change == PinChange::moved && mark.from) {
        const Tenths fx = frame.x(mark.from->first), fy = frame.y(mark.from->second);
        shapes += circle("old", fx, fy, 50);
        if (mark.at) {
            shapes += arrow(fx, fy, frame.x(mark.at->first), frame.y(mark.at->second));
        }
    }
    // A moved pin that has lost its location keeps its old ring; other marks without a place yield
    // an empty string. The flag ring below needs a place too.
    if (!mark.at) {
        return shapes;
    }
    const Tenths x = frame.x(mark.at->first), y = frame.y(mark.at->second);
    switch (mark.change) {
    case PinChange::same: shapes += circle("new", x, y, 40); break;
    case PinChange::moved: shapes += square("new", x, y, 45); break;
    case PinChange::added:
        // The corners lie 6 px from the pin, so the triangle is centred on it: 52 and 30 are 60
        // times the cosine and sine of 30 degrees, rounded.
        shapes += path("new", "M" + point(x, y - 60) + " L" + point(x + 52, y + 30) + " L" + point(x - 52, y + 30) +
                                  " Z");
        break;
    case PinChange::removed:
        shapes += path("old", "M" + point(x - 45, y - 45) + " L" + point(x + 45, y + 45) + " M" +
                                  point(x - 45, y + 45) + " L" + point(x + 45, y - 45));
        break;
    case PinChange::renamed:
        shapes += path("new", "M" + point(x, y - 60) + " L" + point(x + 60, y) + " L" + point(x, y + 60) + " L" +
                                  point(x - 60, y) + " Z");
        break;
    case PinChange::rotated:
        shapes += circle("new", x, y, 40) + tick("tick old", x, y, mark.old_rotation) +
                  tick("tick new", x, y, mark.rotation);
        break;
    case PinChange::padstack: shapes += square("new", x, y, 55); break;
    }
    // A radius of 9 px clears the corners of the largest square, which lie about 7.8 px from the
    // centre. The ring is extra: the mark keeps the shape of its change.
    if (mark.flagged) {
        shapes += circle("flag", x, y, 90);
    }
    return shapes;
}

std::string mark_group(const PinMark& mark, const Frame& frame) {
    const MarkText text = mark_text(mark);
    const char* change = pin_change_name(mark.change);
    // The flagged piece closes data-change and opens an empty data-flagged, so the quote that
    // follows closes whichever attribute is open.
    std::string group = std::string("<g class=\"pin ") + change + "\" data-pin=\"" +
                        (mark.name ? html_text(*mark.name) : std::string()) + "\" data-change=\"" + change +
                        (mark.flagged ? "\" data-flagged=\"" : "") + "\"><title>" + text.title + "</title>";
    group += mark_shapes(mark, frame);
    // The label goes to the new place, or to the old one if there is no new. With neither, the
    // group holds just its title, and unplaced_list names the pin below the picture.
    if (mark.at) {
        group += label(frame.x(mark.at->first), frame.y(mark.at->second), text.label);
    } else if (mark.from) {
        group += label(frame.x(mark.from->first), frame.y(mark.from->second), text.label);
    }
    return group + "</g>";
}

std::vector<Xy> mark_points(const std::vector<PinMark>& marks) {
    std::vector<Xy> points;
    for (const PinMark& mark : marks) {
        // Old places count as well, or a pin moved inwards would have its ring and arrow start
        // outside the frame.
        for (const auto& point : {mark.at, mark.from}) {
            if (point) {
                points.push_back(*point);
            }
        }
    }
    return points;
}

// The pins that no picture can place.
std::string unplaced_list(const std::vector<PinMark>& marks) {
    std::string names;
    for (const PinMark& mark : marks) {
        if (!mark.at && !mark.from) {
            names += (names.empty() ? "" : ", ") + name_text(mark.name);
        }
    }
    return names.empty() ? "" : "<p class=\"unplaced\">Pins without a location: " + names + "</p>";
}

}  // namespace

std::string cell_picture(const std::vector<PinMark>& marks, std::optional<std::int32_t> base_unit_code) {
    // The frame must be complete before the first mark is drawn, since each point of the extent
    // affects the scale of the others.
    const Frame frame = frame_of(mark_points(marks), margin);
    std::string svg = "<figure>" + svg_open(frame, "cell");
    for (const PinMark& mark : marks) {
        svg += mark_group(mark, frame);
    }
    return svg + scale_bar(frame, base_unit_code) + "</svg>" + unplaced_list(marks) + "</figure>";
}

namespace {

// A symbol pin of the part's picture, with its ordinal in OLD where it changed.
struct SymbolPinRow {
    std::string symbol;
    std::optional<std::string> name;
    // For a symbol pin, `moved` means that its ordinal changed, not its place.
    PinChange change = PinChange::same;
    std::int32_t ordinal = 0;
    // Set for `moved` rows alone; a removed row has its old ordinal in `ordinal`.
    std::optional<std::int32_t> old_ordinal;
};

const std::optional<std::string>& name_key(const Symbol& symbol) { return symbol.name.value; }
const std::optional<std::string>& pin_key(const SymbolPin& pin) { return pin.name.value; }

SymbolPinRow row_of(const Symbol& symbol, const SymbolPin& pin, PinChange change) {
    // The names stay unescaped here; part_picture escapes them when it writes the row.
    return {symbol.name.value.value_or("null"), pin.name.value, change, pin.ordinal, std::nullopt};
}

void add_rows(const Symbol* old_symbol, const Symbol* new_symbol, std::vector<SymbolPinRow>& rows) {
    // A named empty list lets both references below bind without copying. A null symbol stands for
    // a side that lacks it, so the pins of the other side come out as added or removed.
    static const std::vector<SymbolPin> none;
    const std::vector<SymbolPin>& old_pins = old_symbol ? old_symbol->pins : none;
    const std::vector<SymbolPin>& new_pins = new_symbol ? new_symbol->pins : none;
    for (const Pairing& pairing : match_by_key(old_pins, new_pins, pin_key)) {
        if (pairing.old_index && pairing.new_index) {
            const SymbolPin& old_pin = old_pins[*pairing.old_index];
            const SymbolPin& new_pin = new_pins[*pairing.new_index];
            SymbolPinRow row = row_of(*new_symbol, new_pin, PinChange::same);
            // The ordinal is the one property compared; a pair that differs in something else
            // still shows as `same`.
            if (old_pin.ordinal != new_pin.ordinal) {
                row.change = PinChange::moved;
                row.old_ordinal = old_pin.ordinal;
            }
            rows.push_back(row);
        } else if (pairing.new_index) {
            rows.push_back(row_of(*new_symbol, new_pins[*pairing.new_index], PinChange::added));
        } else {
            rows.push_back(row_of(*old_symbol, old_pins[*pairing.old_index], PinChange::removed));
        }
    }
}

std::vector<SymbolPinRow> symbol_rows(const Part* old_part, const Part& new_part) {
    std::vector<SymbolPinRow> rows;
    // Without an old part each symbol is compared with itself, so the picture of a single part
    // does not present its pins as added.
    if (!old_part) {
        for (const Symbol& symbol : new_part.symbols) {
            add_rows(&symbol, &symbol, rows);
        }
        return rows;
    }
    for (const Pairing& pairing : match_by_key(old_part->symbols, new_part.symbols, name_key)) {
        add_rows(pairing.old_index ? &old_part->symbols[*pairing.old_index] : nullptr,
                 pairing.new_index ? &new_part.symbols[*pairing.new_index] : nullptr, rows);
    }
    return rows;
}

}  // namespace

std::string part_picture(const Part* old_part, const Part& new_part, const TopCell& top) {
    const std::vector<SymbolPinRow> rows = symbol_rows(old_part, new_part);
    const Cell* const cell = top.cell;
    std::vector<Xy> points;
    if (cell) {
        for (const CellPin& pin : cell->pins) {
            if (pin.xy_raw) {
                points.push_back(*pin.xy_raw);
            }
        }
    }
    // The plot starts right of the symbol column. The frame depends on the cell's pins and this
    // fixed offset, not on the rows, so the same cell gets the same coordinates in each part's
    // picture.
    Frame frame = frame_of(points, column_width + margin);
    // Many rows can outgrow the plot: 40 of them need 480 + 6400 + 300 = 7180 tenths, more than
    // the 4260 of the tallest cell. Growing the height here leaves the scale alone.
    frame.height = std::max(frame.height, margin + row_height * static_cast<Tenths>(rows.size()) + scale_room);
    std::string svg = "<figure>" + svg_open(frame, "part");
    // The cell pin an ordinal names, counted from 1.
    const auto cell_pin = [&](std::int32_t ordinal) -> const CellPin* {
        // An ordinal may be zero, negative or past the last pin. It then names no pin, and the row
        // is drawn without a line. The lower bound is tested before the cast, which would turn a
        // negative value into a huge one.
        if (!cell || ordinal < 1 || static_cast<std::size_t>(ordinal) > cell->pins.size()) {
            return nullptr;
        }
        return &cell->pins[static_cast<std::size_t>(ordinal) - 1];
    };
    // Indexed like the cell's pins. Only the ordinals of the new side set an entry, so a pin that
    // just an old ordinal named still gets a ring.
    std::vector<bool> mapped(cell ? cell->pins.size() : 0, false);
    for (std::size_t at = 0; at < rows.size(); ++at) {
        const SymbolPinRow& row = rows[at];
        const Tenths x = column_width - 80;
        const Tenths y = margin + row_height * static_cast<Tenths>(at);
        const char* change = pin_change_name(row.change);
        std::string title = "symbol " + html_text(row.symbol) + " pin " + name_text(row.name) + ", ordinal " +
                            std::to_string(row.ordinal);
        if (row.old_ordinal) {
            title += ", was " + std::to_string(*row.old_ordinal);
        }
        svg += std::string("<g class=\"symbol-pin ") + change + "\" data-pin=\"" +
               (row.name ? html_text(*row.name) : std::string()) + "\" data-change=\"" + change + "\"><title>" +
               title + " (" + change + ")</title>";
        // A line from the symbol pin to the cell pin of `ordinal`, where it has a place.
        const auto map_line = [&](const char* kind, std::int32_t ordinal) {
            const CellPin* const pin = cell_pin(ordinal);
            if (pin && pin->xy_raw) {
                svg += line(kind, x, y, frame.x(pin->xy_raw->first), frame.y(pin->xy_raw->second));
            }
        };
        if (row.change != PinChange::removed) {
            map_line("map", row.ordinal);
            // The mark is set even if the pin has no location, where map_line draws nothing.
            if (cell_pin(row.ordinal)) {
                mapped[static_cast<std::size_t>(row.ordinal) - 1] = true;
            }
        }
        // A row with a changed ordinal gets this dashed line besides the solid one; a removed row
        // gets it alone, from the ordinal it had.
        if (row.old_ordinal || row.change == PinChange::removed) {
            map_line("map old", row.old_ordinal.value_or(row.ordinal));
        }
        svg += circle(row.change == PinChange::removed ? "old" : "new", x, y, 35);
        std::string text = html_text(row.symbol) + " / " + name_text(row.name) + " (" + std::to_string(row.ordinal);
        if (row.old_ordinal) {
            text += ", was " + std::to_string(*row.old_ordinal);
        }
        svg += "<text class=\"row\" x=\"4\" y=\"" + number(y - 50) + "\">" + text + ")</text></g>";
    }
    std::size_t unringed = 0;
    if (cell) {
        // The cell's marks are written once per page and later pictures refer to them by id. The
        // copy fits because the frame is the same for the same cell. The caller must set
        // drawn_before only once a group with this id is on the page, and the id is inserted
        // unescaped.
        if (top.drawn_before) {
            svg += "<use href=\"#" + top.id + "\"/>";
        } else {
            svg += "<g id=\"" + top.id + "\">";
            for (const PinMark& mark : cell_marks(*cell)) {
                svg += mark_group(mark, frame);
            }
            svg += "</g>";
        }
        std::size_t ringed = 0;
        for (std::size_t at = 0; at < mapped.size(); ++at) {
            const CellPin& pin = cell->pins[at];
            // Pins without a location are passed over before the limit is tested, so they count
            // neither as ringed nor as left out. With 130 unmapped pins that have a place, 100 get
            // rings and 30 are counted.
            if (mapped[at] || !pin.xy_raw) {
                continue;
            }
            if (ringed == ring_limit) {
                ++unringed;
                continue;
            }
            ++ringed;
            const Tenths x = frame.x(pin.xy_raw->first), y = frame.y(pin.xy_raw->second);
            svg += "<g class=\"ring\" data-pin=\"" + (pin.name.value ? html_text(*pin.name.value) : "") +
                   "\" data-flagged=\"\">" + circle("flag", x, y, 90) + "</g>";
        }
        svg += scale_bar(frame, std::nullopt);
    }
    svg += "</svg>";
    if (unringed > 0) {
        svg += "<p class=\"unringed\">Not ringed: " + std::to_string(unringed) +
               " more of the cell's pins that no symbol pin maps (a picture rings at most " +
               std::to_string(ring_limit) + ").</p>";
    }
    if (!cell) {
        // Without the cell the rows are still drawn, but no lines, marks or scale bar; this line
        // names the cell to supply.
        svg += "<p class=\"no-cell\">Without its top cell: give the cell document with --cells, holding " +
               name_text(new_part.top_cell_name.value) + ".</p>";
    }
    return svg + "</figure>";
}

std::string picture_legend() {
    struct Entry {
        PinChange change;
        const char* meaning;
    };
    static const Entry entries[] = {
        {PinChange::same, "same in both"},
        {PinChange::moved, "moved: old place (dashed ring), arrow to the new (square)"},
        {PinChange::added, "added (triangle)"},
        {PinChange::removed, "removed (cross)"},
        {PinChange::renamed, "renamed at the same place (diamond, old \u2192 new name)"},
        {PinChange::rotated, "rotated: old rotation dashed tick, new solid tick"},
        {PinChange::padstack, "padstack changed (large square, old \u2192 new padstack)"},
    };
    Frame frame;
    std::string legend = "<ul class=\"legend\">";
    for (const Entry& entry : entries) {
        // The names stay unset, because mark_shapes draws no text.
        PinMark mark;
        mark.change = entry.change;
        // With the frame set below, x = 14 lands at 14 + 24 = 38 px and the old place at 14 px, 24
        // px apart and so far enough for an arrow. For y, the margin's 48 px less 36 gives 12,
        // half the key's height.
        mark.at = Xy{14, -12};
        mark.from = Xy{-10, -12};
        mark.old_rotation = 0;
        mark.rotation = 90;
        if (entry.change != PinChange::moved) {
            mark.from.reset();
        }
        // The key's marks centred on its height, 1 px a unit.
        frame.min_x = -24;
        frame.max_y = -margin / 10;
        frame.left = 0;
        legend += "<li><svg class=\"key " + std::string(pin_change_name(entry.change)) +
                  "\" xmlns=\"http://www.w3.org/2000/svg\" width=\"48\" height=\"24\" viewBox=\"0 0 48 24\">" +
                  "<g class=\"" + pin_change_name(entry.change) + "\">" + mark_shapes(mark, frame) + "</g></svg> " +
                  entry.meaning + "</li>";
    }
    // This key and the next are written out by hand: mark_shapes draws a flag ring just around
    // another mark, and the map lines come from part_picture.
    legend += "<li><svg class=\"key\" xmlns=\"http://www.w3.org/2000/svg\" width=\"48\" height=\"24\" "
              "viewBox=\"0 0 48 24\"><circle class=\"flag\" cx=\"24\" cy=\"12\" r=\"9\"/></svg> "
              "ringed: a pin a finding names, or a cell pin that no symbol pin maps</li>";
    legend += "<li><svg class=\"key\" xmlns=\"http://www.w3.org/2000/svg\" width=\"48\" height=\"24\" "
              "viewBox=\"0 0 48 24\"><line class=\"map\" x1=\"4\" y1=\"8\" x2=\"44\" y2=\"8\"/>"
              "<line class=\"map old\" x1=\"4\" y1=\"18\" x2=\"44\" y2=\"18\"/></svg> "
              "a symbol pin's ordinal to its cell pin: solid now, dashed before</li>";
    return legend + "</ul>";
}
