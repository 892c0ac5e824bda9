// The diff's JSON report: the counts, the changes, and with the parts
// document the impact of each changed or removed cell after them.
#include "audit/diff/document_diff.h"
#include "audit/diff/diff_report.h"

namespace {

class JsonFormat : public DiffReportFormat {
public:
    JsonFormat(ReportSink& out, DocumentMode mode) : json_(out), mode_(mode) {}

    // Changes and impacts are separate arrays here, so an impact cannot be written between two
    // changes.
    Impacts impacts() const override { return Impacts::after_changes; }

    // Leaves the outer object and the "changes" array open: change() adds entries to that array,
    // and a later call closes it.
    void head(const DiffCounts& counts) override {
        json_->object_begin()
            .attribute("report", "complib-audit diff")
            .attribute("mode", mode_ == DocumentMode::cell ? "cell" : "parts")
            .key("summary")
            .object_begin()
            .attribute("added", counts.added)
            .attribute("removed", counts.removed)
            .attribute("changed", counts.changed)
            .attribute("renumbered", counts.renumbered)
            .attribute("breaking", counts.breaking);
        if (counts.affected_parts) {
            json_->attribute("affected_parts", *counts.affected_parts);
        }
        json_->object_end().key("changes").array_begin();
        json_.flush();
    }

    // A change in the document's head has no record and gets a JSON null, so the "record" key is
    // present in every entry.
    void change(const Change& change, const std::string& path) override {
        json_->object_begin().attribute("kind", change_kind_name(change.kind)).key("record");
        if (change.record) {
            json_->value(*change.record);
        } else {
            json_->null();
        }
        json_->attribute("path", path).attribute("breaking", change.breaking).attribute("ambiguous", change.ambiguous);
        value("old", change.old_value);
        value("new", change.new_value);
        json_->object_end();
        json_.flush();
    }

    // Closes "changes" before opening "impact", so it must come after the last change and before
    // the first impact.
    void impacts_begin() override { json_->array_end().key("impact").array_begin(); }

    void impact(const CellImpact& impact, PartListing& listing) override {
        const PartPlacements& placements = listing.placements();
        const PlacingParts parts = placements.parts_placing(impact.record);
        json_->object_begin()
            .attribute("record", impact.record)
            .attribute("path", impact.path)
            .attribute("affected", impact.breaking);
        // An entry has either "parts_at" or "parts", never both: a list already given elsewhere is
        // pointed to instead of being repeated.
        if (const std::optional<std::string> elsewhere = listed_elsewhere(impact, parts, listing)) {
            json_->attribute("parts_at", *elsewhere);
        } else {
            json_->key("parts").array_begin();
            for (const std::uint32_t part : parts) {
                json_->value(placements.part_name(part));
            }
            json_->array_end();
        }
        json_->object_end();
        json_.flush();
    }

    void end() override {
        // Closes whichever array is open, "impact" if impacts_begin() was called and "changes" if
        // not, and then the outer object. That is why one call fits both cases.
        json_->array_end().object_end().end_document();
        json_.flush();
    }

private:
    // A getter's value with the result of its call: {"hr":..., "value":...}.
    void value(std::string_view key, const Value& value) {
        json_->key(key);
        // Tests whether a result is present, not whether it is zero: 5 with hr 0 is written as
        // {"hr":0,"value":5}, and 5 without hr as plain 5. The object opened here is closed by the
        // matching test after the switch.
        if (value.hr) {
            json_->object_begin().attribute("hr", *value.hr).key("value");
        }
        switch (value.type) {
        case Value::Type::null:
            json_->null();
            break;
        case Value::Type::integer:
            json_->value(value.integer);
            break;
        case Value::Type::text:
            json_->value(value.text);
            break;
        case Value::Type::xy:
            // A location becomes an array of two numbers, first before second.
            json_->array_begin().value(value.xy.first).value(value.xy.second).array_end();
            break;
        }
        if (value.hr) {
            json_->object_end();
        }
    }

    SinkJson json_;
    DocumentMode mode_;
};

}  // namespace

// Only the mode is taken from the setting; the counts arrive later through head().
std::unique_ptr<DiffReportFormat> make_diff_json_format(ReportSink& out, const DiffReportSetting& setting) {
    return std::make_unique<JsonFormat>(out, setting.diff.mode());
}
