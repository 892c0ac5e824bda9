// The diff's report, text for a person or JSON for a script, written piece
// by piece: the head with the counts, one piece per change, with the parts
// document the impact of each changed or removed cell (in the text after
// the cell's last change, in JSON after the changes), the end. Every line
// ends in CR LF.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "audit/diff/change.h"
#include "audit/diff/part_placements.h"
#include "document/document.h"

// The page is written by the page writer, from the same changes. The
// formats' names, in the order of the enum.
enum class DiffFormat { text, json, html };
inline constexpr std::string_view diff_format_names[] = {"text", "json", "html"};
static_assert(std::size(diff_format_names) == static_cast<std::size_t>(DiffFormat::html) + 1);

struct DiffCounts {
    std::uint64_t added = 0;
    std::uint64_t removed = 0;
    std::uint64_t changed = 0;
    std::uint64_t renumbered = 0;
    std::uint64_t breaking = 0;
    // With the parts document: the parts that breaking changes of their cells affect.
    std::optional<std::uint64_t> affected_parts;

    void count(const Change& change);
    std::uint64_t total() const { return added + removed + changed + renumbered; }
};

// The path of a change as the report writes it, the record first: its name
// as a JSON string, with " #<occurrence>" when a document has more than one
// record of it; a change of the head has its member alone.
std::string change_path(const Change& change, bool record_ambiguous);
// The path of the record alone.
std::string record_path(const std::string& record, std::uint32_t occurrence, bool record_ambiguous);

// A changed or removed cell: what its changes reach.
struct CellImpact {
    std::string record;
    std::uint32_t occurrence = 1;
    std::string path;  // record_path()
    bool breaking = false;  // a change of the cell breaks: the parts placing it are affected
};

std::string report_head(DiffFormat format, DocumentMode mode, const DiffCounts& counts);
// `first`: no change was written before this one.
std::string report_change(DiffFormat format, const Change& change, const std::string& path, bool first);
// After the changes, before the first impact (JSON).
std::string report_impact_head(DiffFormat format);
// `first`: no impact was written before this one (JSON). Each impact of a
// report goes through `listing`, in the report's order.
std::string report_impact(DiffFormat format, const CellImpact& impact, PartListing& listing, bool first);
std::string report_end(DiffFormat format);
