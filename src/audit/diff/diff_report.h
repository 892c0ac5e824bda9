// The diff's report in one of its formats, written piece by piece as head,
// items, end: the head with the counts, one item per change, the impact of
// each changed or removed cell where the format tells it (with the parts
// document), the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "audit/diff/change.h"
#include "audit/diff/change_spool.h"
#include "audit/diff/part_placements.h"
#include "audit/report_sink.h"
#include "document/document.h"

class DocumentDiff;
class PictureStore;

enum class DiffFormat { text, json, html };

// The formats' names, in the order of the enum.
std::vector<std::string_view> diff_format_choices();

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

// A change as the text report writes it, without its line end.
std::string change_line(const Change& change, const std::string& path);

// A changed or removed cell: what its changes reach.
struct CellImpact {
    std::string record;
    std::uint32_t occurrence = 1;
    std::string path;  // record_path()
    bool breaking = false;  // a change of the cell breaks: the parts placing it are affected
};

// Where the parts of the impact's cell are listed: here (none), or at the
// path of the earlier impact of its name. Each impact of a report goes
// through `listing` once, in the report's order.
std::optional<std::string> listed_elsewhere(const CellImpact& impact, const PlacingParts& parts,
                                            PartListing& listing);

// What a format may need of the run besides the changes.
struct DiffReportSetting {
    const DocumentDiff& diff;
    std::string old_name;
    std::string new_name;
    // The parts that place each changed cell: known only from the parts document.
    PartListing* listing = nullptr;
    const PictureStore* pictures = nullptr;  // of the page
};

class DiffReportFormat {
public:
    // Where the format tells the impact of each cell: after the cell's own
    // changes, after all the changes, or in each record's part of the
    // report from the listing itself.
    enum class Impacts : unsigned char { after_each_cell, after_changes, with_records };

    virtual ~DiffReportFormat() = default;
    virtual Impacts impacts() const = 0;
    virtual void head(const DiffCounts& counts) = 0;
    // A change whose `ambiguous` also says that its record's name is;
    // `path` as change_path() makes it. The changes of a record come together.
    virtual void change(const Change& change, const std::string& path) = 0;
    // Before the first impact told after all the changes.
    virtual void impacts_begin() {}
    virtual void impact(const CellImpact&, PartListing&) {}
    virtual void end() = 0;
};

std::unique_ptr<DiffReportFormat> make_diff_format(DiffFormat format, ReportSink& out,
                                                   const DiffReportSetting& setting);

// Writes the report of the spooled changes in `format` to `out`, the
// impacts when the setting has a listing; false when a write or the spool
// failed (the spool tells which).
bool write_diff_report(DiffReportFormat& format, const DiffReportSetting& setting, const DiffCounts& counts,
                       ChangeSpool& spool, OutputSink& out);
