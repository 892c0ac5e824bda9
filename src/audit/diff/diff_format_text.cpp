// The diff's text report: the counts, a line per change, and after a cell's
// last change the parts that place it; lines end as the platform's text
// files' do.
#include "audit/diff/diff_report.h"
#include "audit/line_end.h"
#include "document/json_string.h"

namespace {

// The parts the text names of a cell's impact; the JSON has them all.
constexpr std::size_t text_part_names = 5;

// "1 part", "3 parts".
std::string parts_counted(std::uint64_t count) {
    return std::to_string(count) + (count == 1 ? " part" : " parts");
}

// Text goes through json_string(), so the text "null" stays distinct from a value that is null.
// The return after the switch covers a type outside the enumerators.
std::string bare_value(const Value& value) {
    switch (value.type) {
    case Value::Type::null:
        return "null";
    case Value::Type::integer:
        return std::to_string(value.integer);
    case Value::Type::text:
        return json_string(value.text);
    case Value::Type::xy:
        return "[" + std::to_string(value.xy.first) + ", " + std::to_string(value.xy.second) + "]";
    }
    return "null";
}

// The result is added whenever present, even 0: the number 5 with hr -1 reads "5 (hr -1)".
std::string text_value(const Value& value) {
    std::string text = bare_value(value);
    if (value.hr) {
        text += " (hr " + std::to_string(*value.hr) + ")";
    }
    return text;
}

class TextFormat : public DiffReportFormat {
public:
    explicit TextFormat(ReportSink& out) : out_(out) {}

    // Each line stands alone in this format, so an impact can directly follow the changes of its
    // cell.
    Impacts impacts() const override { return Impacts::after_each_cell; }

    // The affected parts appear only when they were counted; a count of 0 still prints "; 0 parts
    // affected".
    void head(const DiffCounts& counts) override {
        out_.write(std::to_string(counts.added) + " added, " + std::to_string(counts.removed) + " removed, " +
                   std::to_string(counts.changed) + " changed, " + std::to_string(counts.renumbered) +
                   " renumbered; " + std::to_string(counts.breaking) + " breaking" +
                   (counts.affected_parts ? "; " + parts_counted(*counts.affected_parts) + " affected" : "") +
                   text_line_end);
    }

    void change(const Change& change, const std::string& path) override {
        out_.write(change_line(change, path) + text_line_end);
    }

    void impact(const CellImpact& impact, PartListing& listing) override {
        out_.write(impact_line(impact, listing) + text_line_end);
    }

    // Nothing is left open, as each line is written complete with its ending.
    void end() override {}

private:
    static std::string impact_line(const CellImpact& impact, PartListing& listing) {
        const PartPlacements& placements = listing.placements();
        const PlacingParts parts = placements.parts_placing(impact.record);
        // Handled before listed_elsewhere() is asked, so an empty list is neither looked up nor
        // referred to.
        if (parts.empty()) {
            return "placed " + impact.path + " by no part";
        }
        std::string line = "placed " + impact.path + " by " + parts_counted(parts.size());
        line += impact.breaking ? ", affected: " : ": ";
        // Replaces the names by a pointer to where they are listed; the number of parts still
        // stands before it.
        if (const std::optional<std::string> elsewhere = listed_elsewhere(impact, parts, listing)) {
            return line + "listed at " + *elsewhere;
        }
        std::size_t named = 0;
        for (const std::uint32_t part : parts) {
            // Tested before a name is added, so exactly five parts are listed without a remainder.
            // With eight, the sixth round finds `named` at 5 and ends the line with "and 3 more".
            if (named == text_part_names) {
                return line + " and " + std::to_string(parts.size() - named) + " more";
            }
            // Counts the part and puts a comma before every name but the first.
            if (named++ > 0) {
                line += ", ";
            }
            append_json_string(line, placements.part_name(part));
        }
        return line;
    }

    ReportSink& out_;
};

}  // namespace

// Added and removed lines show only the id, taken from the side that holds it: an added element
// with id 12 ends in "(id 12)". The other kinds show old and new value with their results. Both
// marks can follow, breaking before ambiguous.
std::string change_line(const Change& change, const std::string& path) {
    std::string line = std::string(change_kind_name(change.kind)) + " " + path;
    if (change.kind == ChangeKind::added || change.kind == ChangeKind::removed) {
        const Value& id = change.kind == ChangeKind::added ? change.new_value : change.old_value;
        line += " (id " + bare_value(id) + ")";
    } else {
        line += ": " + text_value(change.old_value) + " -> " + text_value(change.new_value);
    }
    if (change.breaking) {
        line += " [breaking]";
    }
    if (change.ambiguous) {
        line += " [ambiguous key]";
    }
    return line;
}

// The setting goes unused: listings arrive with each impact, and the text shows no mode.
std::unique_ptr<DiffReportFormat> make_diff_text_format(ReportSink& out, const DiffReportSetting&) {
    return std::make_unique<TextFormat>(out);
}
