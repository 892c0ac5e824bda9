// The diff's report, text for a person or JSON for a script, written piece
// by piece: the head with the counts, one piece per change, the end. Every
// line ends in CR LF.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "audit/diff/change.h"
#include "document/document.h"

// The page is written by the page writer, from the same changes.
enum class DiffFormat { text, json, html };

std::optional<DiffFormat> diff_format_by_name(std::string_view name);

struct DiffCounts {
    std::uint64_t added = 0;
    std::uint64_t removed = 0;
    std::uint64_t changed = 0;
    std::uint64_t renumbered = 0;
    std::uint64_t breaking = 0;

    void count(const Change& change);
    std::uint64_t total() const { return added + removed + changed + renumbered; }
};

// The path of a change as the report writes it, the record first: its name
// as a JSON string, with " #<occurrence>" when a document has more than one
// record of it; a change of the head has its member alone.
std::string change_path(const Change& change, bool record_ambiguous);

std::string report_head(DiffFormat format, DocumentMode mode, const DiffCounts& counts);
// `first`: no change was written before this one.
std::string report_change(DiffFormat format, const Change& change, const std::string& path, bool first);
std::string report_end(DiffFormat format);
