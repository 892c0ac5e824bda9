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

// A part's symbol pins in a column, each joined by a line to the pin of the
// top cell its ordinal names (counted from 1 in the cell's pins): an
// ordinal that changed since OLD as its old line too, dashed; the cell's
// pins that no symbol pin names ringed. Without `top_cell` (no cell
// document, or it lacks the cell) the symbol pins alone; without `old_part`
// the part as it is.
std::string part_picture(const Part* old_part, const Part& new_part, const Cell* top_cell);

// What each mark's shape and line means: once per page.
std::string picture_legend();
