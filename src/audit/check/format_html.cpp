// The check's HTML page: a section per record with findings, in the report's
// order, the cell's picture with the pins in question ringed for the cell
// rules, and the summary with each rule's counts, shown first.
#include <map>
#include <set>
#include <utility>

#include "audit/check/formats.h"
#include "audit/line_end.h"
#include "audit/page/html_text.h"
#include "audit/page/page_frame.h"
#include "audit/page/picture.h"

namespace {

// Gathers findings into one open section and writes it when a finding of another record arrives,
// or at finish, so a single section is held at a time. This relies on the findings of a record
// coming one after another, and on cell_read being called for a cell before its findings are
// added. The summary is written last, when its counts are known.
class HtmlFormat : public ReportFormat {
public:
    HtmlFormat(ReportSink& out, std::size_t pictures) : out_(out), pictures_(pictures) {
        std::vector<PageFilter> filters = {
            {"only-errors", "errors", "[data-severity=\"error\"]"},
            {"only-warnings", "warnings", "[data-severity=\"warning\"]"},
        };
        // A rule's filter matches with ~=, which finds one word in a list parted by spaces: flush
        // writes data-rules as such a list, while data-severity holds a single word and is matched
        // whole.
        for (const RuleInfo& rule : all_rules()) {
            filters.push_back({"only-" + std::string(rule.id), std::string(rule.id),
                               "[data-rules~=\"" + std::string(rule.id) + "\"]"});
        }
        out_.write(page_start("complib-audit check", "", filters));
    }

    // Keeps a pointer, not a copy. It is followed in add, while the cell's own findings come in;
    // flush may run after the reader has moved on to another cell, so it must use the section's
    // marks instead.
    void cell_read(const Cell& cell) override { cell_ = &cell; }

    void add(const ReportedFinding& reported) override {
        const Finding& finding = reported.finding;
        // Records that share a name have a section each: a section's marks
        // are those of its own cell, where its findings' pins lie.
        if (!open_ || reported.opens_record || section_.source != finding.source ||
            section_.record != finding.record || section_.file != reported.file) {
            flush();
            section_ = Section{};
            section_.source = finding.source;
            section_.record = finding.record;
            section_.file = reported.file;
            open_ = true;
        }
        const RuleInfo& rule = rule_info(finding.rule);
        // Noted for suppressed findings too, so that the rule's filter still finds the section.
        section_.rules.insert(std::string(rule.id));
        // Suppressed findings do not raise the section's severity: an approved error beside a new
        // warning leaves the section a warning.
        if (!reported.suppressed()) {
            section_.errors = section_.errors || rule.severity == Severity::error;
            section_.warnings = section_.warnings || rule.severity == Severity::warning;
        }
        section_.baselined = section_.baselined || reported.state == FindingState::baselined;
        const std::string state(state_name(reported.state));
        const std::string because =
            reported.approval ? " (approved: " + html_text(reported.approval->reason) + ")" : " (" + state + ")";
        section_.lines += "<li class=\"" + (reported.suppressed() ? "suppressed" : std::string(severity_name(rule.severity))) +
                          "\">" + html_text(finding_line(reported)) + (reported.suppressed() ? because : "") +
                          "</li>" + report_line_end;
        if (finding.pins.empty()) {
            return;
        }
        // Decided once per section, at its first finding with pins, so further findings neither
        // draw again nor use up the limit. With a limit of 2, the third such section gets the note
        // in place of a picture; sections without pins do not count.
        if (!section_.pictured && !section_.unpictured) {
            section_.pictured = drawn_ < pictures_;
            section_.unpictured = !section_.pictured;
            if (section_.pictured) {
                section_.marks = cell_marks(*cell_);
                ++drawn_;
            }
        }
        if (section_.pictured) {
            for (const std::size_t position : finding.pins) {
                // Positions count from 1 and marks from 0: pin 1 flags marks[0].
                section_.marks[position - 1].flagged = true;
            }
        }
    }

    void finish(const Summary& summary) override {
        flush();
        std::string html = "<section class=\"summary\" id=\"summary\"><h2>Summary</h2><table><thead><tr><th>errors</th>"
                           "<th>warnings</th><th>baselined</th><th>approved</th></tr></thead><tbody><tr><td data-count=\"errors\">" +
                           std::to_string(summary.errors) + "</td><td data-count=\"warnings\">" +
                           std::to_string(summary.warnings) + "</td><td data-count=\"baselined\">" +
                           std::to_string(summary.suppressed) + "</td><td data-count=\"approved\">" +
                           std::to_string(summary.approved) +
                           "</td></tr></tbody></table>" + report_line_end +
                           "<h2>By rule</h2><table><thead><tr><th>rule</th><th>severity</th>"
                           "<th>reported</th><th>baselined</th><th>approved</th><th>ran</th></tr></thead><tbody>" +
                           report_line_end;
        for (const RuleInfo& rule : all_rules()) {
            const RuleOutcome& outcome = summary.rules[static_cast<std::size_t>(rule.rule)];
            const std::string id(rule.id);
            // The link leads to the filter made in the constructor, so "only-" and the rule's id
            // must be put together the same way in both places.
            html += "<tr><td><a href=\"#only-" + id + "\">" + id + "</a></td><td>" +
                    std::string(severity_name(rule.severity)) + "</td><td>" + std::to_string(outcome.reported) +
                    "</td><td>" + std::to_string(outcome.suppressed) + "</td><td>" + std::to_string(outcome.approved) +
                    "</td><td>" +
                    (outcome.not_run.empty() ? std::string("yes") : "no: " + html_text(outcome.not_run)) +
                    "</td></tr>" + report_line_end;
        }
        out_.write(page_end(html + "</tbody></table></section>" + report_line_end));
    }

private:
    // What flush needs to write one record's section. Both picture flags are false until a finding
    // with pins arrives; from then on exactly one of them is true.
    struct Section {
        Source source = Source::cells;
        std::string record;
        std::string file;
        std::set<std::string> rules;
        bool errors = false;
        bool warnings = false;
        bool baselined = false;
        // HTML with its text escaped in add, so flush writes it as it is.
        std::string lines;
        std::vector<PinMark> marks;
        bool pictured = false;
        bool unpictured = false;
    };

    // Does nothing when no section is open, which lets add call it before the first finding and
    // finish call it on a page without findings.
    void flush() {
        if (!open_) {
            return;
        }
        open_ = false;
        const bool many = section_.record == many_records;
        const char* kind = section_.source == Source::cells ? "cell" : "part";
        // Counted from 1 for each source and name: two sections for cells named X get 1 and 2, and
        // a part named X starts again at 1, its kind being passed to the anchor as well.
        const std::uint32_t occurrence = ++sections_[{section_.source, section_.record}];
        const std::string anchor = record_anchor(kind, section_.record, occurrence);
        std::string rules;
        for (const std::string& rule : section_.rules) {
            rules += (rules.empty() ? "" : " ") + rule;
        }
        // The gravest state wins: new errors, then new warnings, then baselined. "approved" is
        // left for a section whose findings were all approved; one baselined and one approved
        // finding give "baselined".
        const char* severity = section_.errors     ? "error"
                               : section_.warnings  ? "warning"
                               : section_.baselined ? "baselined"
                                                    : "approved";
        std::string html = "<section class=\"record\" id=\"" + anchor + "\" data-kind=\"" +
                           (many ? std::string("document") : std::string(kind)) + "\" data-severity=\"" + severity +
                           "\" data-rules=\"" + rules + "\">" + report_line_end + "<h2><a href=\"#" + anchor + "\">" +
                           (many ? "the " + std::string(kind) + " document, " + html_text(section_.file)
                                 : std::string(kind) + " " + html_text(section_.record)) +
                           "</a><span class=\"tag\">" + severity + "</span></h2>" + report_line_end;
        // Each piece written as it is: a cell of many pins has a picture of many megabytes.
        out_.write(html);
        if (section_.pictured) {
            out_.write(cell_picture(section_.marks, std::nullopt));
            out_.write(report_line_end);
        } else if (section_.unpictured) {
            out_.write("<p class=\"no-picture\">Not pictured: the page draws at most " + std::to_string(pictures_) +
                       " cells (--pictures).</p>" + report_line_end);
        }
        out_.write("<ul class=\"lines\">" + report_line_end);
        out_.write(section_.lines);
        out_.write("</ul>" + report_line_end + "</section>" + report_line_end);
    }

    ReportSink& out_;
    std::size_t pictures_;
    std::size_t drawn_ = 0;
    const Cell* cell_ = nullptr;
    bool open_ = false;
    Section section_;
    // How many sections each record's name has had, to give each its own anchor.
    std::map<std::pair<Source, std::string>, std::uint32_t> sections_;
};

}  // namespace

std::unique_ptr<ReportFormat> make_html_format(ReportSink& out, std::size_t pictures) {
    return std::make_unique<HtmlFormat>(out, pictures);
}
