/*
 * Writes a JSON array with an object for each finding that is not suppressed, passed to the sink
 * as it is added. The constructor opens the array and finish closes it, so the output is whole
 * only after finish, and a run with nothing new gives an empty array.
 */
#include "audit/check/artifact.h"
#include "audit/check/formats.h"

namespace {

// Code Quality's severities of ours.
std::string_view quality_severity(Severity severity) {
    return severity == Severity::error ? "major" : "minor";
}

// One entry for each finding outside the baseline.
class CodeQualityFormat : public ReportFormat {
public:
    explicit CodeQualityFormat(ReportSink& out) : json_(out) {
        json_->array_begin(JsonWriter::Layout::item_lines);
        json_.flush();
    }

    void add(const ReportedFinding& reported) override {
        if (reported.suppressed()) {
            return;
        }
        const Finding& finding = reported.finding;
        const RuleInfo& rule = rule_info(finding.rule);
        json_->object_begin()
            .attribute("description", finding.message)
            .attribute("check_name", rule.id)
            .attribute("fingerprint", reported.fingerprint)
            .attribute("severity", quality_severity(rule.severity))
            .key("location")
            .object_begin()
            .key("path")
            .json(path_.of(reported.artifact))
            .key("lines")
            .object_begin()
            .attribute("begin", 1)
            .object_end()
            .object_end()
            .object_end();
        json_.flush();
    }

    void finish(const Summary&) override {
        json_->array_end().end_document();
        json_.flush();
    }

private:
    SinkJson json_;
    ArtifactJson path_{quality_path};
};

}  // namespace

std::unique_ptr<ReportFormat> make_codequality_format(ReportSink& out) {
    return std::make_unique<CodeQualityFormat>(out);
}
