/*
 * Writes a SARIF log of one run in a stream: the constructor describes the tool and its rules and
 * opens the results, add writes one result for each finding, suppressed ones included, and finish
 * closes the run. On the way add notes whether a location was an absolute file URI and counts the
 * results. Finish needs both, to choose whether to give the working directory and whether to warn
 * about the number of results.
 */
#include "audit/audit_io.h"
#include "audit/check/artifact.h"
#include "audit/check/formats.h"
#include "document/json_string.h"

namespace {

// "Text." of a table's phrase: its first letter capital, a period at its end.
std::string sentence(std::string_view phrase) {
    std::string text(phrase);
    // Changes ASCII letters alone, whatever the locale: "pin has no name" becomes "Pin has no
    // name.", and an empty phrase gives just the period.
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') {
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
    }
    return text + ".";
}

// The key of our fingerprint among a result's partial fingerprints,
// "<name>/v<version>" of the scheme "<name>-<version>".
std::string fingerprint_key() {
    // Split at the last dash, so that a name may hold dashes itself: "my-print-2" would give
    // "my-print/v2".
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

// The run's working directory as a URI, where GitHub takes the repository's
// root from for locations given as absolute file URIs; empty when the
// directory cannot be told.
std::string working_directory() {
    const std::string folder = current_folder();
    if (folder.empty()) {
        return "";
    }
    std::string uri = artifact_uri(folder);
    if (uri.empty() || uri.back() != '/') {
        uri += '/';
    }
    return uri;
}

// SARIF wants these texts as objects with a "text" member, not as bare strings.
void text_object(JsonWriter& json, std::string_view key, std::string_view text) {
    json.key(key).object_begin().attribute("text", text).object_end();
}

class SarifFormat : public ReportFormat {
public:
    explicit SarifFormat(ReportSink& out) : json_(out), fingerprint_key_(fingerprint_key()) {
        json_->object_begin()
            .attribute("$schema", "https://docs.oasis-open.org/sarif/sarif/v2.1.0/errata01/os/schemas/sarif-schema-2.1.0.json")
            .attribute("version", "2.1.0")
            .key("runs")
            .array_begin()
            .object_begin()
            .key("tool")
            .object_begin()
            .key("driver")
            .object_begin()
            .attribute("name", "complib-audit")
            .key("rules")
            .array_begin(JsonWriter::Layout::item_lines);
        // Results refer to this array by ruleIndex, for which add uses the rule's enum value. The
        // rules must therefore be listed in the enum's order, or a result's index would point at
        // another rule than its ruleId.
        for (const RuleInfo& rule : all_rules()) {
            json_->object_begin().attribute("id", rule.id);
            text_object(*json_, "shortDescription", rule.summary);
            text_object(*json_, "fullDescription", sentence(rule.finding));
            text_object(*json_, "help", sentence(rule.remedy));
            // The severity's name is used as the SARIF level unchanged, so a new severity needs a
            // name that SARIF has as a level.
            json_->key("defaultConfiguration")
                .object_begin()
                .attribute("level", severity_name(rule.severity))
                .object_end()
                .object_end();
        }
        // Closes the rules, the driver and the tool but not the run, whose results array stays
        // open for add.
        json_->array_end().object_end().object_end().key("results").array_begin(JsonWriter::Layout::item_lines);
        json_.flush();
    }

    void add(const ReportedFinding& reported) override {
        const Finding& finding = reported.finding;
        const RuleInfo& rule = rule_info(finding.rule);
        const std::string& uri = uri_.of(reported.artifact);
        // The URI is JSON text, so its opening quote is part of the six characters compared. One
        // such location is enough, and later relative ones do not reset it.
        absolute_ = absolute_ || uri.compare(0, 6, "\"file:") == 0;
        json_->object_begin()
            .attribute("ruleId", rule.id)
            .attribute("ruleIndex", static_cast<std::size_t>(finding.rule))
            .attribute("level", severity_name(rule.severity));
        text_object(*json_, "message", finding.message);
        json_->key("locations")
            .array_begin()
            .object_begin()
            .key("physicalLocation")
            .object_begin()
            .key("artifactLocation")
            .object_begin()
            .key("uri")
            .json(uri)
            .object_end()
            .key("region")
            .object_begin()
            .attribute("startLine", 1)
            .object_end()
            .object_end()
            .key("logicalLocations")
            .array_begin();
        logical_locations(finding);
        json_->array_end()
            .object_end()
            .array_end()
            .key("partialFingerprints")
            .object_begin()
            .attribute(fingerprint_key_, reported.fingerprint)
            .object_end();
        const std::string_view justification = suppression_justification(reported);
        // An empty justification means that the finding is not suppressed, so an approval with an
        // empty reason would show here as a new result.
        if (!justification.empty()) {
            json_->key("suppressions")
                .array_begin()
                .object_begin()
                .attribute("kind", "external")
                .attribute("status", "accepted")
                .attribute("justification", justification)
                .object_end()
                .array_end();
        }
        json_->object_end();
        json_.flush();
        ++results_;
    }

    void finish(const Summary&) override {
        json_->array_end();
        const std::string folder = absolute_ ? working_directory() : std::string();
        // Written after the results because absolute_ is settled only by then; the order of
        // members does not matter in JSON. When the directory cannot be told, the member is left
        // out.
        if (!folder.empty()) {
            json_->key("invocations")
                .array_begin()
                .object_begin()
                .attribute("executionSuccessful", true)
                .key("workingDirectory")
                .object_begin()
                .attribute("uri", folder)
                .object_end()
                .object_end()
                .array_end();
        }
        // Closes the run, the array of runs and the log, in that order.
        json_->object_end().array_end().object_end().end_document();
        json_.flush();
        // The count includes suppressed results, as they are in the log too. Exactly 1000 results
        // give no warning.
        if (results_ > shown_results) {
            print_audit_error("warning: the SARIF report has " + std::to_string(results_) +
                              " results, and GitHub code scanning shows the first " + std::to_string(shown_results) +
                              " unless the repository's configuration raises its limit");
        }
    }

private:
    // The record (but for a finding of many records), then the element in it.
    void logical_locations(const Finding& finding) {
        // A finding about many records has "*" for its record, which must not be given as the name
        // of one.
        const bool of_record = finding.record != many_records;
        if (of_record) {
            json_->object_begin().attribute("name", finding.record).attribute("kind", "object").object_end();
        }
        if (!finding.path.empty()) {
            json_->object_begin().attribute("name", finding.path);
            if (of_record) {
                // For record X and path pin "A" this gives "X" / pin "A", the record's name quoted
                // as a JSON string so that a slash within it is not taken for the separator.
                json_->attribute("fullyQualifiedName", json_string(finding.record) + " / " + finding.path);
            }
            json_->attribute("kind", "element").object_end();
        }
    }

    SinkJson json_;
    const std::string fingerprint_key_;
    bool absolute_ = false;  // a result's location is an absolute file URI
    std::size_t results_ = 0;
    ArtifactJson uri_{artifact_uri};
};

}  // namespace

std::unique_ptr<ReportFormat> make_sarif_format(ReportSink& out) {
    return std::make_unique<SarifFormat>(out);
}
