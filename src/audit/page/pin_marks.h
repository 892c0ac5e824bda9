// The marks of a cell's picture: one per pin, and one per visible change of
// a pin (a pin moved and rotated has two), from the two sides of a changed
// cell or from one cell.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "document/document.h"

// A mark's `data-change`.
enum class PinChange : std::uint8_t { same, moved, added, removed, renamed, rotated, padstack };
const char* pin_change_name(PinChange change);

using Xy = std::pair<std::int32_t, std::int32_t>;

struct PinMark {
    PinChange change = PinChange::same;
    std::optional<std::string> name;      // NEW's; OLD's for a removed pin; null when its getter failed
    std::optional<std::string> old_name;  // a renamed pin's in OLD
    std::optional<Xy> at;                 // where it is drawn: in NEW, in OLD for a removed pin
    std::optional<Xy> from;               // a moved pin's place in OLD
    std::int32_t old_rotation = 0;
    std::int32_t rotation = 0;
    std::optional<std::string> old_padstack;
    std::optional<std::string> padstack;
    bool flagged = false;  // a pin a finding names
};

// Pins matched by name as the diff matches them. A pin whose place, rotation
// or padstack changed has a mark for each, and none for being the same; a
// removed and an added pin at one place are one renamed pin.
std::vector<PinMark> diff_marks(const Cell& old_cell, const Cell& new_cell);

// Every pin of a cell as it is.
std::vector<PinMark> cell_marks(const Cell& cell);
