#include <filesystem>
#include <system_error>

#include "audit/audit_io.h"
#include "audit/check/artifact.h"
#include "audit/check/formats.h"
#include "document/json_string.h"

namespace {

// "Text." of a table's phrase: its first letter capital, a period at its end.
std::string sentence(std::string_view phrase) {
    std::string text(phrase);
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') {
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
    }
    return text + ".";
}

// The key of our fingerprint among a result's partial fingerprints,
// "<name>/v<version>" of the scheme "<name>-<version>".
std::string fingerprint_key() {
    const std::size_t dash = fingerprint_scheme.rfind('-');
    return std::string(fingerprint_scheme.substr(0, dash)) + "/v" + std::string(fingerprint_scheme.substr(dash + 1));
}

// Why a finding is suppressed, for the result's suppression; empty when it
// is not. An approval always carries its reason.
std::string_view suppression_justification(const ReportedFinding& reported) {
    switch (reported.state) {
    case FindingState::approved:
        return reported.approval->reason;
    case FindingState::baselined:
        return "in the baseline";
    case FindingState::fresh:
        break;
    }
    return "";
}

// The most results of a run that GitHub code scanning shows unless the
// repository's configuration raises it.
constexpr std::size_t shown_results = 1000;

// The run's invocation with its working directory, where GitHub takes the
// repository's root from for locations given as absolute file URIs; empty
// when the directory cannot be told.
std::string invocation() {
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::current_path(ec);
    if (ec) {
        return "";
    }
    std::string uri = artifact_uri(folder.u8string());
    if (uri.empty() || uri.back() != '/') {
        uri += '/';
    }
    return ",\"invocations\":[{\"executionSuccessful\":true,\"workingDirectory\":{\"uri\":" + json_string(uri) + "}}]";
}

void append_text_object(std::string& out, const char* key, std::string_view text) {
    out += ",\"";
    out += key;
    out += "\":{\"text\":";
    append_json_string(out, text);
    out += '}';
}

class SarifFormat : public ReportFormat {
public:
    explicit SarifFormat(ReportSink& out) : out_(out), fingerprint_key_(json_string(fingerprint_key())) {
        std::string head =
            "{\"$schema\":\"https://docs.oasis-open.org/sarif/sarif/v2.1.0/errata01/os/schemas/sarif-schema-2.1.0.json\","
            "\"version\":\"2.1.0\",\"runs\":[{\"tool\":{\"driver\":{\"name\":\"complib-audit\",\"rules\":[";
        bool first_rule = true;
        std::string line;
        for (const RuleInfo& rule : all_rules()) {
            start_item(line, first_rule);
            head += line + "{\"id\":";
            append_json_string(head, rule.id);
            append_text_object(head, "shortDescription", rule.summary);
            append_text_object(head, "fullDescription", sentence(rule.finding));
            append_text_object(head, "help", sentence(rule.remedy));
            head += ",\"defaultConfiguration\":{\"level\":";
            append_json_string(head, severity_name(rule.severity));
            head += "}}";
        }
        head += "\r\n]}},\"results\":[";
        out_.write(head);
    }

    void add(const ReportedFinding& reported) override {
        const Finding& finding = reported.finding;
        const RuleInfo& rule = rule_info(finding.rule);
        start_item(line_, first_);
        line_ += "{\"ruleId\":";
        append_json_string(line_, rule.id);
        line_ += ",\"ruleIndex\":" + std::to_string(static_cast<std::size_t>(finding.rule));
        line_ += ",\"level\":";
        append_json_string(line_, severity_name(rule.severity));
        line_ += ",\"message\":{\"text\":";
        append_json_string(line_, finding.message);
        line_ += "},\"locations\":[{\"physicalLocation\":{\"artifactLocation\":{\"uri\":";
        const std::string& uri = uri_.of(reported.artifact);
        absolute_ = absolute_ || uri.compare(0, 6, "\"file:") == 0;
        line_ += uri;
        line_ += "},\"region\":{\"startLine\":1}},\"logicalLocations\":[";
        append_logical_locations(finding);
        line_ += "]}],\"partialFingerprints\":{" + fingerprint_key_ + ":";
        append_json_string(line_, reported.fingerprint);
        line_ += '}';
        const std::string_view justification = suppression_justification(reported);
        if (!justification.empty()) {
            line_ += ",\"suppressions\":[{\"kind\":\"external\",\"status\":\"accepted\",\"justification\":";
            append_json_string(line_, justification);
            line_ += "}]";
        }
        line_ += '}';
        out_.write(line_);
        ++results_;
    }

    void finish(const Summary&) override {
        out_.write("\r\n]" + (absolute_ ? invocation() : std::string()) + "}]}\r\n");
        if (results_ > shown_results) {
            print_audit_error("warning: the SARIF report has " + std::to_string(results_) +
                              " results, and GitHub code scanning shows the first " + std::to_string(shown_results) +
                              " unless the repository's configuration raises its limit");
        }
    }

private:
    // The record (but for a finding of many records), then the element in it.
    void append_logical_locations(const Finding& finding) {
        const bool of_record = finding.record != many_records;
        if (of_record) {
            line_ += "{\"name\":";
            append_json_string(line_, finding.record);
            line_ += ",\"kind\":\"object\"}";
        }
        if (!finding.path.empty()) {
            line_ += of_record ? ",{\"name\":" : "{\"name\":";
            append_json_string(line_, finding.path);
            if (of_record) {
                line_ += ",\"fullyQualifiedName\":";
                append_json_string(line_, json_string(finding.record) + " / " + finding.path);
            }
            line_ += ",\"kind\":\"element\"}";
        }
    }

    ReportSink& out_;
    const std::string fingerprint_key_;  // as a JSON string
    bool first_ = true;
    bool absolute_ = false;  // a result's location is an absolute file URI
    std::size_t results_ = 0;
    std::string line_;
    ArtifactJson uri_{artifact_uri};
};

}  // namespace

std::unique_ptr<ReportFormat> make_sarif_format(ReportSink& out) {
    return std::make_unique<SarifFormat>(out);
}
