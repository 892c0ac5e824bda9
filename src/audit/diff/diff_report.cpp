/*
 * Turns the spooled changes of a finished diff into a report in the chosen format. A table ties a
 * format's name and enum value to the function that makes it, and write_diff_report() then drives
 * that format: head, changes, impacts where the format wants them, end. The changes are replayed
 * from the spool, a second time when impacts come after all of them, so they need not be held in
 * memory. ImpactGroups folds the changes of one record into one impact, which works only while
 * they stand together in the spool.
 */
#include "audit/diff/diff_report.h"

#include "audit/diff/document_diff.h"
#include "audit/format_table.h"
#include "document/json_string.h"

// Declared outside the unnamed namespace to keep external linkage; inside it these would be other
// functions, local to this file, and the table would not link to the real ones.
std::unique_ptr<DiffReportFormat> make_diff_text_format(ReportSink& out, const DiffReportSetting& setting);
std::unique_ptr<DiffReportFormat> make_diff_json_format(ReportSink& out, const DiffReportSetting& setting);
std::unique_ptr<DiffReportFormat> make_diff_page(ReportSink& out, const DiffReportSetting& setting);

namespace {

struct NamedDiffFormat {
    std::string_view name;
    DiffFormat kind;
    std::unique_ptr<DiffReportFormat> (*make)(ReportSink& out, const DiffReportSetting& setting);
};
constexpr NamedDiffFormat named_formats[] = {
    {"text", DiffFormat::text, make_diff_text_format},
    {"json", DiffFormat::json, make_diff_json_format},
    {"html", DiffFormat::html, make_diff_page},
};

static_assert(listed_in_enum_order(named_formats), "make_diff_format() indexes the table by the enum");

// Follows the spooled changes, in which those of a record stand together:
// each change of a record but its addition opens or continues its impact.
class ImpactGroups {
public:
    // The impact of the record of the changes before `change` (null: the
    // end), when `change` is of another record; false when it is not.
    bool ended(const Change* change, const DocumentDiff& diff, CellImpact& impact) {
        // Name and occurrence must both agree: two records of one name are two impacts.
        const bool same_record = change && open_ && change->record && *change->record == open_->record &&
                                 change->record_occurrence == occurrence_;
        if (same_record) {
            open_->breaking = open_->breaking || change->breaking;
            return false;
        }
        const bool had = open_.has_value();
        if (had) {
            impact = std::move(*open_);
            // A moved-from optional still holds a value, so without the reset the same impact
            // would be told again at the next record.
            open_.reset();
        }
        // A change of the head has no record, and an added record (kind added, empty path) has no
        // earlier state to affect; neither opens an impact. An addition inside a record has a path
        // and does.
        if (change && change->record && !(change->kind == ChangeKind::added && change->path.empty())) {
            const std::string& record = *change->record;
            open_ = CellImpact{record, change->record_occurrence,
                               record_path(record, change->record_occurrence, diff.record_ambiguous(record)),
                               change->breaking};
            occurrence_ = change->record_occurrence;
        }
        return had;
    }

private:
    std::optional<CellImpact> open_;
    std::uint32_t occurrence_ = 0;
};

// One pass over the spooled changes: each handed to the format, when
// `changes`, and each cell's impact after its last change, when `listing`.
bool write_pass(DiffReportFormat& format, const DocumentDiff& diff, ChangeSpool& spool, bool changes,
                PartListing* listing, const OutputSink& out) {
    if (!spool.rewind()) {
        return false;
    }
    ImpactGroups groups;
    CellImpact impact;
    Change change;
    bool more = true;
    // Runs once more after the last change, with a null pointer, since only that closes the last
    // record's group. An impact is told before the change that ended its group is written, and so
    // follows its own record's changes. A failed output ends the loop but not the result, which
    // speaks for the spool alone.
    while (more && out.good()) {
        more = spool.next(change);
        if (listing && groups.ended(more ? &change : nullptr, diff, impact)) {
            format.impact(impact, *listing);
        }
        if (!more || !changes) {
            continue;
        }
        // Asked now and not when the change was spooled: a later record of NEW may have made the
        // name ambiguous after that.
        const bool record_ambiguous = change.record && diff.record_ambiguous(*change.record);
        change.ambiguous = change.ambiguous || record_ambiguous;
        format.change(change, change_path(change, record_ambiguous));
    }
    return spool.good();
}

}  // namespace

std::vector<std::string_view> diff_format_choices() {
    return names_of(named_formats);
}

std::unique_ptr<DiffReportFormat> make_diff_format(DiffFormat format, ReportSink& out,
                                                   const DiffReportSetting& setting) {
    // Needs one of the enumerators; the index is not checked at run time.
    return named_formats[static_cast<std::size_t>(format)].make(out, setting);
}

// A breaking change counts twice, by its kind and as breaking, which is why total() leaves
// `breaking` out: one breaking removal raises total() by 1.
void DiffCounts::count(const Change& change) {
    switch (change.kind) {
    case ChangeKind::added: ++added; break;
    case ChangeKind::removed: ++removed; break;
    case ChangeKind::changed: ++changed; break;
    case ChangeKind::renumbered: ++renumbered; break;
    }
    if (change.breaking) {
        ++breaking;
    }
}

std::string record_path(const std::string& record, std::uint32_t occurrence, bool record_ambiguous) {
    std::string path = json_string(record);
    if (record_ambiguous) {
        path += " #" + std::to_string(occurrence);
    }
    return path;
}

// For record R1, occurrence 2, ambiguous, and the path description, this gives "R1" #2 /
// description. A change of the whole record has an empty path and ends at the record.
std::string change_path(const Change& change, bool record_ambiguous) {
    if (!change.record) {
        return change.path;
    }
    std::string path = record_path(*change.record, change.record_occurrence, record_ambiguous);
    if (!change.path.empty()) {
        path += " / " + change.path;
    }
    return path;
}

// Asking also records: the first impact of a placed cell is noted in `listing`. A second call for
// that same impact would find its own occurrence and refer it to itself.
std::optional<std::string> listed_elsewhere(const CellImpact& impact, const PlacingParts& parts,
                                            PartListing& listing) {
    const std::optional<std::uint32_t> listed = listing.listed_at(parts, impact.occurrence);
    // Two impacts of one name are two records of it: the name is ambiguous.
    return listed ? std::optional<std::string>(record_path(impact.record, *listed, true)) : std::nullopt;
}

bool write_diff_report(DiffReportFormat& format, const DiffReportSetting& setting, const DiffCounts& counts,
                       ChangeSpool& spool, OutputSink& out) {
    format.head(counts);
    PartListing* const listing = setting.listing;
    const DiffReportFormat::Impacts impacts = format.impacts();
    // A format that answers with_records gets no impact() call from here, in this pass or the
    // next, even with a listing.
    const bool after_each_cell = listing && impacts == DiffReportFormat::Impacts::after_each_cell;
    if (!write_pass(format, setting.diff, spool, true, after_each_cell ? listing : nullptr, out)) {
        return false;
    }
    // The second pass replays the spool for the impacts alone; impacts_begin() is called even if
    // no impact follows.
    if (listing && impacts == DiffReportFormat::Impacts::after_changes) {
        format.impacts_begin();
        if (!write_pass(format, setting.diff, spool, false, listing, out)) {
            return false;
        }
    }
    format.end();
    return out.flush();
}
