#include <array>
#include <cstdio>

#include "audit/check/formats.h"
#include "audit/check/labels.h"
#include "document/format_character.h"
#include "audit/line_end.h"

namespace {

// XML 1.0 text or attribute value. Characters XML cannot hold at all (most
// control characters, U+FFFE and U+FFFF) are written as \xHH or \uHHHH.
std::string xml_escaped(std::string_view text) {
    std::string escaped;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        const auto byte = static_cast<unsigned char>(c);
        char code[12];
        if (c == '&') {
            escaped += "&amp;";
        } else if (c == '<') {
            escaped += "&lt;";
        } else if (c == '>') {
            escaped += "&gt;";
        } else if (c == '"') {
            escaped += "&quot;";
        } else if (c == '\t' || c == '\n' || c == '\r') {
            std::snprintf(code, sizeof code, "&#%d;", byte);
            escaped += code;
        } else if (byte < 0x20) {
            std::snprintf(code, sizeof code, "\\x%02X", byte);
            escaped += code;
        } else if (const EncodedFormatCharacter character = utf8_character_at(text, at);
                   character.code == 0xFFFE || character.code == 0xFFFF) {
            escaped += code_point_escape(character.code);
            at += character.length - 1;
        } else {
            escaped += c;
        }
    }
    return escaped;
}

// A line cut to at most `size` bytes, at a character's start, marked "..."
// where it was cut.
std::string_view cut_line(std::string_view line, std::size_t size, std::string& cut) {
    if (line.size() <= size) {
        return line;
    }
    while (size > 0 && (static_cast<unsigned char>(line[size]) & 0xc0) == 0x80) {
        --size;
    }
    cut.assign(line.data(), size);
    cut += "...";
    return cut;
}

std::string attribute(const char* name, std::string_view value) {
    return std::string(" ") + name + "=\"" + xml_escaped(value) + "\"";
}

std::string attribute(const char* name, std::uint64_t value) {
    return attribute(name, std::to_string(value));
}

// A test case for each rule: failed when its findings fail the run, passed
// with them in its output when they do not, so that a CI server's test view
// agrees with the exit status.
class JunitFormat : public ReportFormat {
public:
    explicit JunitFormat(ReportSink& out) : out_(out) {}

    void add(const ReportedFinding& reported) override {
        const auto rule = static_cast<std::size_t>(reported.finding.rule);
        if (!reported.suppressed() && shown_[rule]++ < shown_per_rule) {
            std::string cut;
            listed_[rule] += xml_escaped(cut_line(finding_line(reported), kept_line_bytes, cut)) + report_line_end;
        }
    }

    void finish(const Summary& summary) override {
        std::uint64_t failed = 0;
        std::uint64_t skipped = 0;
        for (const RuleOutcome& outcome : summary.rules) {
            failed += outcome.fails ? 1 : 0;
            skipped += outcome.not_run.empty() ? 0 : 1;
        }
        const std::string counts =
            attribute("tests", rule_count) + attribute("failures", failed) + attribute("errors", std::uint64_t{0}) +
            attribute("skipped", skipped);
        out_.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + report_line_end);
        out_.write("<testsuites" + attribute("name", suite) + counts + ">" + report_line_end);
        out_.write("  <testsuite" + attribute("name", suite) + counts + ">" + report_line_end);
        for (const RuleInfo& rule : all_rules()) {
            write_case(rule, summary.rules[static_cast<std::size_t>(rule.rule)]);
        }
        const std::string approvals = approval_lines(summary, report_line_end);
        if (!approvals.empty()) {
            std::string lines;
            for (std::size_t at = 0, end = 0; at < approvals.size(); at = end + report_line_end.size()) {
                end = approvals.find(report_line_end, at);
                lines += xml_escaped(std::string_view(approvals).substr(at, end - at)) + report_line_end;
            }
            out_.write("    <system-out>" + lines + "</system-out>" + report_line_end);
        }
        out_.write("  </testsuite>" + report_line_end + "</testsuites>" + report_line_end);
    }

private:
    static constexpr std::string_view suite = "complib-audit check";

    // The rule's new findings as listed, with a line that counts the rest.
    std::string listed(const RuleInfo& rule, const RuleOutcome& outcome) const {
        std::string lines = listed_[static_cast<std::size_t>(rule.rule)];
        if (outcome.reported > shown_per_rule) {
            lines += "and " + counted(outcome.reported - shown_per_rule, "more finding") +
                     " of this rule in the text and JSON reports" + report_line_end;
        }
        return lines;
    }

    void write_case(const RuleInfo& rule, const RuleOutcome& outcome) {
        out_.write("    <testcase" + attribute("classname", suite) + attribute("name", rule.id) + ">" +
                   report_line_end);
        std::string output;
        if (!outcome.not_run.empty()) {
            out_.write("      <skipped" + attribute("message", outcome.not_run) + "/>" + report_line_end);
        } else if (outcome.fails) {
            out_.write("      <failure" + attribute("type", severity_name(rule.severity)) +
                       attribute("message", counted(outcome.reported, "finding")) + ">" + report_line_end +
                       listed(rule, outcome) + "      </failure>" + report_line_end);
        } else if (outcome.reported > 0) {
            output = listed(rule, outcome);
        }
        std::string counts;
        if (outcome.suppressed > 0) {
            counts = counted(outcome.suppressed, "finding") + " suppressed by the baseline";
        }
        if (outcome.approved > 0) {
            counts += (counts.empty() ? "" : report_line_end) + counted(outcome.approved, "finding") + " approved";
        }
        if (!output.empty() || !counts.empty()) {
            out_.write("      <system-out>" + output + counts + "</system-out>" + report_line_end);
        }
        out_.write("    </testcase>" + report_line_end);
    }

    ReportSink& out_;
    // A case lists this many of its rule's findings: CI servers show a
    // failure's text whole, and the report stays small whatever the library.
    static constexpr std::uint64_t shown_per_rule = 1000;
    // Of each, at most this many bytes: what the cases hold until the end
    // stays a few megabytes, whatever the names.
    static constexpr std::size_t kept_line_bytes = 1024;

    std::array<std::string, rule_count> listed_;
    std::array<std::uint64_t, rule_count> shown_{};
};

}  // namespace

std::unique_ptr<ReportFormat> make_junit_format(ReportSink& out) {
    return std::make_unique<JunitFormat>(out);
}
