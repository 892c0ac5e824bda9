/*
 * Writes each finding as a line of text when it arrives, and the closing lines at the end. add()
 * drops suppressed findings, which the summary line still counts; finish() writes the approval
 * lines first, so the summary comes last. The functions that build the lines only return text, and
 * TextFormat alone writes to the sink.
 */
#include <cstdio>

#include "audit/check/formats.h"
#include "audit/check/labels.h"
#include "audit/line_end.h"
#include "document/format_character.h"
#include "document/json_string.h"

// Control bytes become \xHH, format characters \uHHHH, and a backslash is
// doubled so that those stay apart from the text's own.
std::string text_escaped(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const char c = text[at];
        // Taken as unsigned, since where char is signed a byte from 0x80 up would be negative,
        // pass the test for less than 0x20, and break up UTF-8 text.
        const auto byte = static_cast<unsigned char>(c);
        const EncodedFormatCharacter format = format_character_at(text, at);
        if (format.length > 0) {
            escaped += code_point_escape(format.code);
            // Skips the whole encoded character, which may be several bytes long.
            at += format.length;
            continue;
        }
        if (byte < 0x20 || byte == 0x7f) {
            // Holds the backslash, the x, two digits and the terminating null: a tab becomes \x09.
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", byte);
            escaped += hex;
        } else if (c == '\\') {
            escaped += "\\\\";
        } else {
            escaped += c;
        }
        ++at;
    }
    return escaped;
}

namespace {

class TextFormat : public ReportFormat {
public:
    explicit TextFormat(ReportSink& out) : out_(out) {}

    void add(const ReportedFinding& reported) override {
        if (!reported.suppressed()) {
            out_.write(finding_line(reported) + text_line_end);
        }
    }

    void finish(const Summary& summary) override {
        out_.write(approval_lines(summary, text_line_end) + summary_line(summary) + text_line_end);
    }

private:
    // Not owned: the sink must outlive the format.
    ReportSink& out_;
};

// The record's name as the message spells it, a JSON string, but without its
// quotes: the problem matcher takes as the record the field that the message
// quotes.
std::string record_field(const std::string& record) {
    const std::string spelled = json_string(record);
    // Drops the first and last characters: a record U1 is spelled in 4 characters with its quotes,
    // and substr(1, 2) leaves U1.
    return spelled.substr(1, spelled.size() - 2);
}

}  // namespace

std::string finding_line(const ReportedFinding& reported) {
    const RuleInfo& rule = rule_info(reported.finding.rule);
    return text_escaped(reported.file) + ": " + record_field(reported.finding.record) + ": " +
           std::string(severity_name(rule.severity)) + ": " + reported.finding.message + " [" +
           std::string(rule.id) + "]";
}

std::string summary_line(const Summary& summary) {
    std::string line = counted(summary.errors, "error") + ", " + counted(summary.warnings, "warning") + ", " +
                       std::to_string(summary.suppressed) + " suppressed";
    // Without approvals the line ends at the suppressed count, as in "1 error, 2 warnings, 0
    // suppressed".
    if (summary.approvals) {
        line += ", " + std::to_string(summary.approved) + " approved, " +
                counted(summary.stale_approvals.size(), "stale approval");
    }
    return line;
}

std::string approval_lines(const Summary& summary, std::string_view line_end) {
    std::string lines;
    // Returns before the file name is read through the null pointer.
    if (!summary.approvals) {
        return lines;
    }
    const std::string file = text_escaped(summary.approvals->file) + ": ";
    for (const Approval* approval : summary.stale_approvals) {
        lines += file + text_escaped(approval_label(*approval)) + ": matched no finding" + std::string(line_end);
    }
    for (const Approval* approval : summary.expired_approvals) {
        // Each approval in this list must have a date, as it is dereferenced here.
        lines += file + text_escaped(approval_label(*approval)) + ": expired on " + *approval->expires +
                 ", it no longer silences" + std::string(line_end);
    }
    return lines;
}

std::unique_ptr<ReportFormat> make_text_format(ReportSink& out) {
    return std::make_unique<TextFormat>(out);
}
