#include "audit/check/artifact.h"
#include "audit/check/formats.h"
#include "document/json_string.h"

namespace {

// Code Quality's severities of ours.
std::string_view quality_severity(Severity severity) {
    return severity == Severity::error ? "major" : "minor";
}

// One entry for each finding outside the baseline.
class CodeQualityFormat : public ReportFormat {
public:
    explicit CodeQualityFormat(ReportSink& out) : out_(out) { out_.write("["); }

    void add(const ReportedFinding& reported) override {
        if (reported.suppressed()) {
            return;
        }
        const Finding& finding = reported.finding;
        const RuleInfo& rule = rule_info(finding.rule);
        start_item(line_, first_);
        line_ += "{\"description\":";
        append_json_string(line_, finding.message);
        line_ += ",\"check_name\":";
        append_json_string(line_, rule.id);
        line_ += ",\"fingerprint\":";
        append_json_string(line_, reported.fingerprint);
        line_ += ",\"severity\":";
        append_json_string(line_, quality_severity(rule.severity));
        line_ += ",\"location\":{\"path\":";
        line_ += path_.of(reported.artifact);
        line_ += ",\"lines\":{\"begin\":1}}}";
        out_.write(line_);
    }

    void finish(const Summary&) override { out_.write("\r\n]\r\n"); }

private:
    ReportSink& out_;
    bool first_ = true;
    std::string line_;
    ArtifactJson path_{quality_path};
};

}  // namespace

std::unique_ptr<ReportFormat> make_codequality_format(ReportSink& out) {
    return std::make_unique<CodeQualityFormat>(out);
}
