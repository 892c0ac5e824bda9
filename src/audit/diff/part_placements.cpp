/*
 * Builds an index from a cell's name to the parts that place it, and answers from it for the
 * report and for the count of affected parts. Placements are gathered as pairs of numbers, sorted,
 * and packed into one array with the start of each cell's run beside it. PartListing and
 * AffectedParts both use the numbers given out here as indexes.
 */
#include "audit/diff/part_placements.h"

#include <algorithm>
#include <utility>

PartPlacements::PartPlacements(DocumentReader& parts, std::uint64_t name_seed)
    : parts_(name_seed), cells_(name_seed) {
    // (cell, part) pairs; sorted, a cell's parts stand together in the
    // order of their numbers, which is the document's.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> placements;
    while (const Part* const part = parts.next_part()) {
        const std::uint32_t number = parts_.add(part->name);
        // A repeated part name returns its earlier number, so the count follows the highest number
        // and not the records read.
        part_count_ = std::max(part_count_, number + 1);
        const auto& top = part->top_cell_name.value;
        const auto& bottom = part->bottom_cell_name.value;
        // An empty bottom cell name is a part without one.
        if (top) {
            placements.emplace_back(cells_.add(*top), number);
        }
        if (bottom && !bottom->empty()) {
            placements.emplace_back(cells_.add(*bottom), number);
        }
    }
    std::sort(placements.begin(), placements.end());
    // Drops the repeats from a part with the same cell on both sides or from several records of
    // one part.
    placements.erase(std::unique(placements.begin(), placements.end()), placements.end());
    placing_.reserve(placements.size());
    std::uint32_t cell = 0;
    for (const auto& [placed, part] : placements) {
        // Pairs (0,0), (0,2), (1,1) give placing_ 0, 2, 1 and first_placing_ 0, 2, 3, so cell 0
        // has the run from 0 up to 2.
        for (; cell <= placed; ++cell) {
            first_placing_.push_back(static_cast<std::uint32_t>(placing_.size()));
        }
        placing_.push_back(part);
    }
    first_placing_.push_back(static_cast<std::uint32_t>(placing_.size()));
}

PlacingParts PartPlacements::parts_placing(std::string_view cell) const {
    const std::optional<std::uint32_t> number = cells_.find(cell);
    if (!number) {
        return {};
    }
    const std::uint32_t* const all = placing_.data();
    return {all + first_placing_[*number], all + first_placing_[*number + 1], *number};
}

std::optional<std::uint32_t> PartListing::listed_at(const PlacingParts& parts, std::uint32_t occurrence) {
    // Must come first: the empty result for an unplaced cell carries cell number 0, which may
    // belong to a real cell.
    if (parts.empty()) {
        return std::nullopt;
    }
    std::uint32_t& listed = listed_at_[parts.cell];
    if (listed == 0) {
        listed = occurrence;
        return std::nullopt;
    }
    return listed;
}

void AffectedParts::add(Change&& change) {
    if (change.breaking && change.record) {
        for (const std::uint32_t part : placements_.parts_placing(*change.record)) {
            // A part is counted at its first mark only, however many of its cells break.
            if (!affected_[part]) {
                affected_[part] = true;
                ++count_;
            }
        }
    }
    next_.add(std::move(change));
}
