// Which parts of a parts document place each cell, as top or bottom cell:
// the impact of a change of that cell. Read once from the document, one
// part at a time; held as the part numbers and cell names, each once in a
// name table, and one pair of numbers a placement, sorted by cell.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "audit/diff/change.h"
#include "audit/name_table.h"
#include "document/reader.h"

// The parts placing one cell, by their numbers, in the order of the parts
// document (a part number by its first record).
struct PlacingParts {
    const std::uint32_t* first = nullptr;
    const std::uint32_t* last = nullptr;

    const std::uint32_t* begin() const { return first; }
    const std::uint32_t* end() const { return last; }
    std::size_t size() const { return static_cast<std::size_t>(last - first); }
    bool empty() const { return first == last; }
};

class PartPlacements {
public:
    // Reads the rest of `parts` (a parts document; raises DocumentError for
    // anything else). `name_seed` seeds the hash of the tables of names.
    PartPlacements(DocumentReader& parts, std::uint64_t name_seed);
    PartPlacements(const PartPlacements&) = delete;
    PartPlacements& operator=(const PartPlacements&) = delete;

    // Each part placing `cell` once, a part that places it on both sides too.
    PlacingParts parts_placing(std::string_view cell) const;
    std::string_view part_name(std::uint32_t part) const { return parts_.name(part); }
    std::uint32_t part_count() const { return part_count_; }

private:
    NameTable parts_;
    NameTable cells_;
    std::uint32_t part_count_ = 0;
    std::vector<std::uint32_t> first_placing_;  // by cell number, into placing_; one more at the end
    std::vector<std::uint32_t> placing_;        // part numbers, cell after cell
};

// Passes the changes on, and marks each part that a breaking change of a
// cell it places affects.
class AffectedParts : public ChangeSink {
public:
    AffectedParts(const PartPlacements& placements, ChangeSink& next)
        : placements_(placements), next_(next), affected_(placements.part_count(), false) {}

    void add(Change&& change) override;
    // The parts marked, each once.
    std::uint64_t count() const { return count_; }

private:
    const PartPlacements& placements_;
    ChangeSink& next_;
    std::vector<bool> affected_;
    std::uint64_t count_ = 0;
};
