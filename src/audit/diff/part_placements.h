// Which parts of a parts document place each cell, as top or bottom cell:
// the impact of a change of that cell. Read once from the document, one
// part at a time; held as the part numbers and cell names, each once in a
// name table, and one pair of numbers a placement, sorted by cell.
#pragma once

#include <cstdint>
#include <optional>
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
    std::uint32_t cell = 0;  // the cell's number, where a part places it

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
    // The cells that parts place, numbered from 0.
    std::uint32_t cell_count() const { return static_cast<std::uint32_t>(first_placing_.size() - 1); }

private:
    NameTable parts_;
    NameTable cells_;
    std::uint32_t part_count_ = 0;
    std::vector<std::uint32_t> first_placing_;  // by cell number, into placing_; one more at the end
    std::vector<std::uint32_t> placing_;        // part numbers, cell after cell
};

// Where a report lists the parts placing a cell: at the first impact of the
// cell's name. A later impact of the name, another record of it, refers to
// that one, so that a report holds each cell's parts once however many
// records share its name.
class PartListing {
public:
    explicit PartListing(const PartPlacements& placements)
        : placements_(placements), listed_at_(placements.cell_count(), 0) {}

    const PartPlacements& placements() const { return placements_; }
    // Called for each impact in the report's order, that of the record of
    // `parts`' cell at `occurrence`: none when this impact lists the parts
    // (the first of the name, or no part places it), else the occurrence of
    // the impact that did.
    std::optional<std::uint32_t> listed_at(const PlacingParts& parts, std::uint32_t occurrence);

private:
    const PartPlacements& placements_;
    std::vector<std::uint32_t> listed_at_;  // by cell number; 0 until listed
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
