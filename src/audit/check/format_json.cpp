/*
 * Writes the report as one JSON object in a stream. The constructor opens the object and its
 * findings array, add appends a finding and flushes it, and finish closes the array, then writes
 * the stale and expired entries and the counts. Each step goes on inside what the step before left
 * open, so finish must come once, after the last add. Suppressed findings are written too, with
 * their state.
 */
#include "audit/check/formats.h"

namespace {

class JsonFormat : public ReportFormat {
public:
    explicit JsonFormat(ReportSink& out) : json_(out) {
        json_->object_begin().attribute("report", "complib-audit check").attribute("fingerprints", fingerprint_scheme);
        json_->key("findings").array_begin(JsonWriter::Layout::item_lines);
        json_.flush();
    }

    // Each finding's text is built in one buffer, kept from finding to
    // finding, without a call to the heap once it is long enough.
    void add(const ReportedFinding& reported) override {
        const Finding& finding = reported.finding;
        const RuleInfo& rule = rule_info(finding.rule);
        json_->object_begin()
            .attribute("rule", rule.id)
            .attribute("severity", severity_name(rule.severity))
            .attribute("file", reported.file)
            .attribute("record", finding.record)
            .attribute("path", finding.path)
            .attribute("message", finding.message)
            .attribute("fingerprint", reported.fingerprint)
            .attribute("suppressed", reported.suppressed())
            .attribute("state", state_name(reported.state));
        // The reason is there for approved findings alone; for others the key is left out, not
        // written as null.
        if (reported.approval) {
            json_->attribute("reason", reported.approval->reason);
        }
        json_->object_end();
        json_.flush();
    }

    void finish(const Summary& summary) override {
        json_->array_end().key("stale_baseline").array_begin();
        for (const Fingerprint print : summary.stale_baseline) {
            const std::array<char, fingerprint_digits> text = fingerprint_text(print);
            // The view is given the array's size, so no closing NUL is needed.
            json_->value(std::string_view(text.data(), text.size()));
        }
        json_->array_end();
        approvals("stale_approvals", summary.stale_approvals);
        approvals("expired_approvals", summary.expired_approvals);
        // Here "suppressed" counts the baselined findings, with the approved ones beside it, while
        // the flag of that name on a finding is true for both.
        json_->key("summary")
            .object_begin()
            .attribute("errors", summary.errors)
            .attribute("warnings", summary.warnings)
            .attribute("suppressed", summary.suppressed)
            .attribute("approved", summary.approved)
            .object_end()
            .object_end()
            .end_document();
        json_.flush();
    }

private:
    // Writes an array even when the list is empty, so the key is always in the report. An approval
    // without a path or an expiry has that key left out.
    void approvals(std::string_view key, const std::vector<const Approval*>& listed) {
        json_->key(key).array_begin();
        for (const Approval* approval : listed) {
            json_->object_begin()
                .attribute("approval", approval->number)
                .attribute("rule", rule_info(approval->rule).id)
                .attribute("record", approval->record);
            if (approval->path) {
                json_->attribute("path", *approval->path);
            }
            if (approval->expires) {
                json_->attribute("expires", *approval->expires);
            }
            json_->object_end();
        }
        json_->array_end();
    }

    SinkJson json_;
};

}  // namespace

std::unique_ptr<ReportFormat> make_json_format(ReportSink& out) {
    return std::make_unique<JsonFormat>(out);
}
