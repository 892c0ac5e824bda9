#include "audit/check/formats.h"
#include "document/json_string.h"

namespace {

class JsonFormat : public ReportFormat {
public:
    explicit JsonFormat(ReportSink& out) : out_(out) {
        out_.write(R"({"report":"complib-audit check","fingerprints":)");
        std::string scheme;
        append_json_string(scheme, fingerprint_scheme);
        out_.write(scheme + R"(,"findings":[)");
    }

    // Each finding's text is built in one buffer, kept from finding to
    // finding, without a call to the heap once it is long enough.
    void add(const ReportedFinding& reported) override {
        const Finding& finding = reported.finding;
        const RuleInfo& rule = rule_info(finding.rule);
        start_item(line_, first_);
        line_ += "{\"rule\":";
        append_json_string(line_, rule.id);
        line_ += ",\"severity\":";
        append_json_string(line_, severity_name(rule.severity));
        line_ += ",\"file\":";
        append_json_string(line_, reported.file);
        line_ += ",\"record\":";
        append_json_string(line_, finding.record);
        line_ += ",\"path\":";
        append_json_string(line_, finding.path);
        line_ += ",\"message\":";
        append_json_string(line_, finding.message);
        line_ += ",\"fingerprint\":";
        append_json_string(line_, reported.fingerprint);
        line_ += reported.suppressed() ? ",\"suppressed\":true" : ",\"suppressed\":false";
        line_ += ",\"state\":";
        append_json_string(line_, state_name(reported.state));
        if (reported.approval) {
            line_ += ",\"reason\":";
            append_json_string(line_, reported.approval->reason);
        }
        line_ += '}';
        out_.write(line_);
    }

    void finish(const Summary& summary) override {
        out_.write("\r\n],\"stale_baseline\":[");
        for (std::size_t at = 0; at < summary.stale_baseline.size(); ++at) {
            const std::array<char, fingerprint_digits> print = fingerprint_text(summary.stale_baseline[at]);
            out_.write(std::string(at == 0 ? "\"" : ",\"") + std::string(print.data(), print.size()) + "\"");
        }
        out_.write("],\"stale_approvals\":[" + approvals(summary.stale_approvals) + "],\"expired_approvals\":[" +
                   approvals(summary.expired_approvals) + "],\"summary\":{\"errors\":" +
                   std::to_string(summary.errors) + ",\"warnings\":" + std::to_string(summary.warnings) +
                   ",\"suppressed\":" + std::to_string(summary.suppressed) +
                   ",\"approved\":" + std::to_string(summary.approved) + "}}\r\n");
    }

private:
    static std::string approvals(const std::vector<const Approval*>& listed) {
        std::string text;
        for (const Approval* approval : listed) {
            text += text.empty() ? "{\"approval\":" : ",{\"approval\":";
            text += std::to_string(approval->number) + ",\"rule\":";
            append_json_string(text, rule_info(approval->rule).id);
            text += ",\"record\":";
            append_json_string(text, approval->record);
            if (approval->path) {
                text += ",\"path\":";
                append_json_string(text, *approval->path);
            }
            if (approval->expires) {
                text += ",\"expires\":";
                append_json_string(text, *approval->expires);
            }
            text += '}';
        }
        return text;
    }

    ReportSink& out_;
    bool first_ = true;
    std::string line_;
};

}  // namespace

std::unique_ptr<ReportFormat> make_json_format(ReportSink& out) {
    return std::make_unique<JsonFormat>(out);
}
