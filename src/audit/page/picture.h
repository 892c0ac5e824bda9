// Inline SVG pictures of cells and parts, drawn in CSS pixels (1 user unit
// is 1 px) from the documents' raw coordinates, y upwards.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "audit/page/pin_marks.h"
#include "document/document.h"

// A cell's pins as `marks` say, with a scale bar in xy_raw units and the
// document's base unit code (absent when the document has none).
std::string cell_picture(const std::vector<PinMark>& marks, std::optional<std::int32_t> base_unit_code);

// How a part's picture shows its top cell: not at all (no cell document, or
// it lacks the cell); drawn, as the element `id`; or, drawn before on the
// page, by reference to that element.
struct TopCell {
    const Cell* cell = nullptr;
    std::string id;
    bool drawn_before = false;
};

// A part's symbol pins in a column, each joined by a line to the pin of the
// top cell its ordinal names (counted from 1 in the cell's pins): an
// ordinal that changed since OLD as its old line too, dashed; the cell's
// pins that no symbol pin names ringed, up to a bound. Without a top cell
// the symbol pins alone; without `old_part` the part as it is.
std::string part_picture(const Part* old_part, const Part& new_part, const TopCell& top);

// What each mark's shape and line means: once per page.
std::string picture_legend();
