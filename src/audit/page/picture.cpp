#include "audit/page/picture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "audit/diff/key_matching.h"
#include "audit/page/html_text.h"

namespace {

constexpr double plot_size = 300;  // px, the longer side of the pins' extent
constexpr double margin = 48;      // px around it, for the labels
constexpr double scale_room = 30;  // px below it, for the scale bar
constexpr double column_width = 170;  // px, a part's symbol pins beside its cell
constexpr double row_height = 16;

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

std::string xy_text(const std::optional<Xy>& xy) {
    return xy ? "[" + std::to_string(xy->first) + ", " + std::to_string(xy->second) + "]" : "no location";
}

std::string name_text(const std::optional<std::string>& name) {
    return name ? html_text(*name) : "null";
}

// Raw coordinates to the picture's pixels.
struct Frame {
    double min_x = 0;
    double max_y = 0;
    double scale = 1;  // px per raw unit
    double left = margin;
    double width = 2 * margin;
    double height = 2 * margin;
    std::int64_t bar = 1;  // raw units of the scale bar

    double x(std::int32_t raw) const { return left + (raw - min_x) * scale; }
    double y(std::int32_t raw) const { return margin + (max_y - raw) * scale; }
};

// The longest 1, 2 or 5 times a power of ten within a quarter of `span`.
std::int64_t bar_length(double span) {
    std::int64_t length = 1;
    for (std::int64_t step = 1; step <= 1000000000; step *= 10) {
        for (const std::int64_t factor : {1, 2, 5}) {
            if (step * factor <= span / 4) {
                length = step * factor;
            }
        }
    }
    return length;
}

Frame frame_of(const std::vector<Xy>& points, double left) {
    Frame frame;
    frame.left = left;
    if (points.empty()) {
        frame.width = left + margin;
        frame.height = 2 * margin + scale_room;
        return frame;
    }
    double min_x = points[0].first, max_x = min_x, min_y = points[0].second, max_y = min_y;
    for (const Xy& point : points) {
        min_x = std::min<double>(min_x, point.first);
        max_x = std::max<double>(max_x, point.first);
        min_y = std::min<double>(min_y, point.second);
        max_y = std::max<double>(max_y, point.second);
    }
    const double span = std::max({max_x - min_x, max_y - min_y, 1.0});
    frame.min_x = min_x;
    frame.max_y = max_y;
    frame.scale = plot_size / span;
    frame.width = left + (max_x - min_x) * frame.scale + margin;
    frame.height = 2 * margin + (max_y - min_y) * frame.scale + scale_room;
    frame.bar = bar_length(span);
    return frame;
}

std::string svg_open(const Frame& frame, const char* kind) {
    const std::string width = number(std::ceil(frame.width));
    const std::string height = number(std::ceil(frame.height));
    return std::string("<svg class=\"picture ") + kind + "\" xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
           width + "\" height=\"" + height + "\" viewBox=\"0 0 " + width + " " + height + "\">";
}

std::string scale_bar(const Frame& frame, std::optional<std::int32_t> base_unit_code) {
    const double y = frame.height - 14;
    const double x2 = frame.left + static_cast<double>(frame.bar) * frame.scale;
    std::string unit = base_unit_code ? ", base unit code " + std::to_string(*base_unit_code) : std::string();
    return "<g class=\"scale\" data-raw-length=\"" + std::to_string(frame.bar) + "\"><line class=\"bar\" x1=\"" +
           number(frame.left) + "\" y1=\"" + number(y) + "\" x2=\"" + number(x2) + "\" y2=\"" + number(y) +
           "\"/><text x=\"" + number(frame.left) + "\" y=\"" + number(y + 12) + "\">" +
           std::to_string(frame.bar) + " xy_raw" + unit + "</text></g>";
}

std::string circle(const char* kind, double x, double y, double r) {
    return std::string("<circle class=\"") + kind + "\" cx=\"" + number(x) + "\" cy=\"" + number(y) + "\" r=\"" +
           number(r) + "\"/>";
}

std::string square(const char* kind, double x, double y, double half) {
    return std::string("<rect class=\"") + kind + "\" x=\"" + number(x - half) + "\" y=\"" + number(y - half) +
           "\" width=\"" + number(2 * half) + "\" height=\"" + number(2 * half) + "\"/>";
}

std::string path(const char* kind, const std::string& d) {
    return std::string("<path class=\"") + kind + "\" d=\"" + d + "\"/>";
}

std::string line(const char* kind, double x1, double y1, double x2, double y2) {
    return std::string("<line class=\"") + kind + "\" x1=\"" + number(x1) + "\" y1=\"" + number(y1) + "\" x2=\"" +
           number(x2) + "\" y2=\"" + number(y2) + "\"/>";
}

std::string label(double x, double y, const std::string& text) {
    return "<text x=\"" + number(x + 8) + "\" y=\"" + number(y - 6) + "\">" + text + "</text>";
}

// A tick from the pin towards its rotation, read as degrees counterclockwise.
std::string tick(const char* kind, double x, double y, std::int32_t rotation) {
    const double radians = std::fmod(static_cast<double>(rotation), 360.0) * 3.14159265358979323846 / 180;
    return line(kind, x, y, x + 14 * std::cos(radians), y - 14 * std::sin(radians));
}

std::string arrow(double x1, double y1, double x2, double y2) {
    const double dx = x2 - x1, dy = y2 - y1;
    const double length = std::sqrt(dx * dx + dy * dy);
    if (length < 12) {
        return "";
    }
    const double ux = dx / length, uy = dy / length;
    const double tip_x = x2 - 7 * ux, tip_y = y2 - 7 * uy;
    const double base_x = tip_x - 7 * ux, base_y = tip_y - 7 * uy;
    return line("arrow", x1 + 6 * ux, y1 + 6 * uy, base_x, base_y) +
           path("head", "M" + number(tip_x) + "," + number(tip_y) + " L" + number(base_x - 3.5 * uy) + "," +
                            number(base_y + 3.5 * ux) + " L" + number(base_x + 3.5 * uy) + "," +
                            number(base_y - 3.5 * ux) + " Z");
}

// What a mark says in its label and its tooltip.
struct MarkText {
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
    std::optional<std::pair<double, double>> at;
    if (mark.at) {
        at = std::make_pair(frame.x(mark.at->first), frame.y(mark.at->second));
    }
    if (mark.change == PinChange::moved && mark.from) {
        const double fx = frame.x(mark.from->first), fy = frame.y(mark.from->second);
        shapes += circle("old", fx, fy, 5);
        if (at) {
            shapes += arrow(fx, fy, at->first, at->second);
        }
    }
    if (!at) {
        return shapes;
    }
    const double x = at->first, y = at->second;
    switch (mark.change) {
    case PinChange::same: shapes += circle("new", x, y, 4); break;
    case PinChange::moved: shapes += square("new", x, y, 4.5); break;
    case PinChange::added:
        shapes += path("new", "M" + number(x) + "," + number(y - 6) + " L" + number(x + 5.2) + "," +
                                  number(y + 3) + " L" + number(x - 5.2) + "," + number(y + 3) + " Z");
        break;
    case PinChange::removed:
        shapes += path("old", "M" + number(x - 4.5) + "," + number(y - 4.5) + " L" + number(x + 4.5) + "," +
                                  number(y + 4.5) + " M" + number(x - 4.5) + "," + number(y + 4.5) + " L" +
                                  number(x + 4.5) + "," + number(y - 4.5));
        break;
    case PinChange::renamed:
        shapes += path("new", "M" + number(x) + "," + number(y - 6) + " L" + number(x + 6) + "," + number(y) +
                                  " L" + number(x) + "," + number(y + 6) + " L" + number(x - 6) + "," +
                                  number(y) + " Z");
        break;
    case PinChange::rotated:
        shapes += circle("new", x, y, 4) + tick("tick old", x, y, mark.old_rotation) +
                  tick("tick new", x, y, mark.rotation);
        break;
    case PinChange::padstack: shapes += square("new", x, y, 5.5); break;
    }
    if (mark.flagged) {
        shapes += circle("flag", x, y, 9);
    }
    return shapes;
}

std::string mark_group(const PinMark& mark, const Frame& frame) {
    const MarkText text = mark_text(mark);
    const char* change = pin_change_name(mark.change);
    std::string group = std::string("<g class=\"pin ") + change + "\" data-pin=\"" +
                        (mark.name ? html_text(*mark.name) : std::string()) + "\" data-change=\"" + change +
                        (mark.flagged ? "\" data-flagged=\"" : "") + "\"><title>" + text.title + "</title>";
    group += mark_shapes(mark, frame);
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
    PinChange change = PinChange::same;
    std::int32_t ordinal = 0;
    std::optional<std::int32_t> old_ordinal;
};

const std::optional<std::string>& name_key(const Symbol& symbol) { return symbol.name.value; }
const std::optional<std::string>& pin_key(const SymbolPin& pin) { return pin.name.value; }

SymbolPinRow row_of(const Symbol& symbol, const SymbolPin& pin, PinChange change) {
    return {symbol.name.value.value_or("null"), pin.name.value, change, pin.ordinal, std::nullopt};
}

void add_rows(const Symbol* old_symbol, const Symbol* new_symbol, std::vector<SymbolPinRow>& rows) {
    static const std::vector<SymbolPin> none;
    const std::vector<SymbolPin>& old_pins = old_symbol ? old_symbol->pins : none;
    const std::vector<SymbolPin>& new_pins = new_symbol ? new_symbol->pins : none;
    for (const Pairing& pairing : match_by_key(old_pins, new_pins, pin_key)) {
        if (pairing.old_index && pairing.new_index) {
            const SymbolPin& old_pin = old_pins[*pairing.old_index];
            const SymbolPin& new_pin = new_pins[*pairing.new_index];
            SymbolPinRow row = row_of(*new_symbol, new_pin, PinChange::same);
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

std::string part_picture(const Part* old_part, const Part& new_part, const Cell* top_cell) {
    const std::vector<SymbolPinRow> rows = symbol_rows(old_part, new_part);
    std::vector<Xy> points;
    if (top_cell) {
        for (const CellPin& pin : top_cell->pins) {
            if (pin.xy_raw) {
                points.push_back(*pin.xy_raw);
            }
        }
    }
    Frame frame = frame_of(points, column_width + margin);
    frame.height = std::max(frame.height, margin + row_height * static_cast<double>(rows.size()) + scale_room);
    std::string svg = "<figure>" + svg_open(frame, "part");
    // Where the line of an ordinal ends: its cell pin, when it has a place.
    const auto cell_point = [&](std::int32_t ordinal) -> std::optional<std::pair<double, double>> {
        if (!top_cell || ordinal < 1 || static_cast<std::size_t>(ordinal) > top_cell->pins.size()) {
            return std::nullopt;
        }
        const CellPin& pin = top_cell->pins[static_cast<std::size_t>(ordinal) - 1];
        if (!pin.xy_raw) {
            return std::nullopt;
        }
        return std::make_pair(frame.x(pin.xy_raw->first), frame.y(pin.xy_raw->second));
    };
    std::vector<bool> mapped(top_cell ? top_cell->pins.size() : 0, false);
    for (std::size_t at = 0; at < rows.size(); ++at) {
        const SymbolPinRow& row = rows[at];
        const double x = column_width - 8;
        const double y = margin + row_height * static_cast<double>(at);
        const char* change = pin_change_name(row.change);
        std::string title = "symbol " + html_text(row.symbol) + " pin " + name_text(row.name) + ", ordinal " +
                            std::to_string(row.ordinal);
        if (row.old_ordinal) {
            title += ", was " + std::to_string(*row.old_ordinal);
        }
        svg += std::string("<g class=\"symbol-pin ") + change + "\" data-pin=\"" +
               (row.name ? html_text(*row.name) : std::string()) + "\" data-change=\"" + change + "\"><title>" +
               title + " (" + change + ")</title>";
        if (row.change != PinChange::removed) {
            if (const auto end = cell_point(row.ordinal)) {
                svg += line("map", x, y, end->first, end->second);
            }
            if (top_cell && row.ordinal >= 1 && static_cast<std::size_t>(row.ordinal) <= mapped.size()) {
                mapped[static_cast<std::size_t>(row.ordinal) - 1] = true;
            }
        }
        if (row.old_ordinal || row.change == PinChange::removed) {
            if (const auto end = cell_point(row.old_ordinal.value_or(row.ordinal))) {
                svg += line("map old", x, y, end->first, end->second);
            }
        }
        svg += circle(row.change == PinChange::removed ? "old" : "new", x, y, 3.5);
        std::string text = html_text(row.symbol) + " / " + name_text(row.name) + " (" + std::to_string(row.ordinal);
        if (row.old_ordinal) {
            text += ", was " + std::to_string(*row.old_ordinal);
        }
        svg += "<text class=\"row\" x=\"4\" y=\"" + number(y - 5) + "\">" + text + ")</text></g>";
    }
    if (top_cell) {
        std::vector<PinMark> marks = cell_marks(*top_cell);
        for (std::size_t at = 0; at < marks.size(); ++at) {
            marks[at].flagged = !mapped[at];
            svg += mark_group(marks[at], frame);
        }
        svg += scale_bar(frame, std::nullopt);
    }
    svg += "</svg>";
    if (!top_cell) {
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
    frame.scale = 1;
    std::string legend = "<ul class=\"legend\">";
    for (const Entry& entry : entries) {
        PinMark mark;
        mark.change = entry.change;
        mark.at = Xy{14, -12};
        mark.from = Xy{-10, -12};
        mark.old_rotation = 0;
        mark.rotation = 90;
        if (entry.change != PinChange::moved) {
            mark.from.reset();
        }
        frame.min_x = -24;
        frame.max_y = 12 - 12 - margin;
        frame.left = 0;
        legend += "<li><svg class=\"key " + std::string(pin_change_name(entry.change)) +
                  "\" xmlns=\"http://www.w3.org/2000/svg\" width=\"48\" height=\"24\" viewBox=\"0 0 48 24\">" +
                  "<g class=\"" + pin_change_name(entry.change) + "\">" + mark_shapes(mark, frame) + "</g></svg> " +
                  entry.meaning + "</li>";
    }
    legend += "<li><svg class=\"key\" xmlns=\"http://www.w3.org/2000/svg\" width=\"48\" height=\"24\" "
              "viewBox=\"0 0 48 24\"><circle class=\"flag\" cx=\"24\" cy=\"12\" r=\"9\"/></svg> "
              "ringed: a pin a finding names, or a cell pin that no symbol pin maps</li>";
    legend += "<li><svg class=\"key\" xmlns=\"http://www.w3.org/2000/svg\" width=\"48\" height=\"24\" "
              "viewBox=\"0 0 48 24\"><line class=\"map\" x1=\"4\" y1=\"8\" x2=\"44\" y2=\"8\"/>"
              "<line class=\"map old\" x1=\"4\" y1=\"18\" x2=\"44\" y2=\"18\"/></svg> "
              "a symbol pin's ordinal to its cell pin: solid now, dashed before</li>";
    return legend + "</ul>";
}
