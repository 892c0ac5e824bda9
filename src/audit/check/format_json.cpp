#include "audit/check/formats.h"
#include "audit/json_string.h"

namespace {

class JsonFormat : public ReportFormat {
public:
    explicit JsonFormat(ReportSink& out) : out_(out) { out_.write(R"({"report":"complib-audit check","findings":[)"); }

    void add(const ReportedFinding& reported) override {
        const Finding& finding = reported.finding;
        const RuleInfo& rule = rule_info(finding.rule);
        out_.write(first_ ? "\r\n" : ",\r\n");
        first_ = false;
        out_.write("{\"rule\":" + json_string(rule.id) + ",\"severity\":" + json_string(severity_name(rule.severity)) +
                ",\"file\":" + json_string(reported.file) + ",\"record\":" + json_string(finding.record) +
                ",\"path\":" + json_string(finding.path) + ",\"message\":" + json_string(finding.message) +
                ",\"fingerprint\":" + json_string(reported.fingerprint) +
                ",\"suppressed\":" + (reported.suppressed ? "true" : "false") + "}");
    }

    void finish(const Summary& summary) override {
        out_.write("\r\n],\"summary\":{\"errors\":" + std::to_string(summary.errors) +
                ",\"warnings\":" + std::to_string(summary.warnings) +
                ",\"suppressed\":" + std::to_string(summary.suppressed) + "}}\r\n");
    }

private:
    ReportSink& out_;
    bool first_ = true;
};

}  // namespace

std::unique_ptr<ReportFormat> make_json_format(ReportSink& out) {
    return std::make_unique<JsonFormat>(out);
}
