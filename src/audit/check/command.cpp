#include "audit/check/command.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>

#include "audit/audit_io.h"
#include "audit/audit_status.h"
#include "audit/check/approvals.h"
#include "audit/check/baseline.h"
#include "audit/check/document_rules.h"
#include "audit/help_output.h"
#include "audit/check/report_requests.h"
#include "audit/option_value.h"
#include "document/reader.h"

const char check_syntax[] =
    "check [--format text|json|junit|sarif|codequality|html] [--output FILE] [--artifact PATH]... "
    "[--baseline FILE] [--approvals FILE] [--ignore RULE]... [--fail-on error|warning|never] [--pictures N] "
    "CELLS.json [PARTS.json]";

namespace {

// The day in UTC, YYYY-MM-DD.
std::string today() {
    const std::time_t now = std::time(nullptr);
    const std::tm* day = std::gmtime(&now);
    char text[16] = "";
    if (day) {
        std::strftime(text, sizeof text, "%Y-%m-%d", day);
    }
    return text;
}

// Hands the report to its output in blocks.
class OutputSink : public ReportSink {
public:
    explicit OutputSink(ReportOutput& output) : output_(output) {}

    void write(std::string_view text) override {
        pending_ += text;
        if (pending_.size() >= block_size) {
            flush();
        }
    }

    // False once a write has failed.
    bool flush() {
        written_ = written_ && output_.write(pending_);
        pending_.clear();
        return written_;
    }

private:
    static constexpr std::size_t block_size = 64 * 1024;
    ReportOutput& output_;
    std::string pending_;
    bool written_ = true;
};

bool open_all(const std::vector<std::string>& arguments, std::vector<Input>& inputs) {
    for (const std::string& argument : arguments) {
        inputs.push_back(open_input(argument));
        if (!inputs.back().file) {
            print_audit_error(cannot_open_message(inputs.back().name));
            return false;
        }
    }
    return true;
}

// Hands each finding and the summary to every report of the run.
class EveryFormat : public ReportFormat {
public:
    explicit EveryFormat(std::vector<std::unique_ptr<ReportFormat>> formats) : formats_(std::move(formats)) {}
    void cell_read(const Cell& cell) override {
        for (const auto& format : formats_) {
            format->cell_read(cell);
        }
    }
    void add(const ReportedFinding& finding) override {
        for (const auto& format : formats_) {
            format->add(finding);
        }
    }
    void finish(const Summary& summary) override {
        for (const auto& format : formats_) {
            format->finish(summary);
        }
    }

private:
    std::vector<std::unique_ptr<ReportFormat>> formats_;
};

// The file the findings of the document at `at` on the command line lie in.
const std::string& artifact_of(const CheckArguments& arguments, std::size_t at) {
    return arguments.artifacts.empty() ? arguments.documents[at] : arguments.artifacts[at];
}

// Puts every report in place once all are written whole, the one to
// standard output last; false, with its line printed, at the first that fails.
bool put_in_place(const CheckArguments& arguments, std::vector<std::unique_ptr<ReportOutput>>& outputs,
                  std::vector<std::unique_ptr<OutputSink>>& sinks) {
    for (std::size_t at = 0; at < outputs.size(); ++at) {
        if (!sinks[at]->flush()) {
            print_audit_error(outputs[at]->failure());
            return false;
        }
    }
    for (const bool to_standard_output : {false, true}) {
        for (std::size_t at = 0; at < outputs.size(); ++at) {
            if (!arguments.reports[at].output == to_standard_output && !outputs[at]->commit()) {
                print_audit_error(outputs[at]->failure());
                return false;
            }
        }
    }
    return true;
}

// Reads the documents and writes the reports; raises DocumentError for a bad input.
int check_documents(const CheckArguments& arguments, std::vector<Input>& documents, const Fingerprints& baseline,
                    const Approvals* approvals, std::vector<std::unique_ptr<ReportOutput>>& outputs,
                    std::uint64_t seed) {
    std::vector<std::unique_ptr<DocumentReader>> readers;
    for (Input& document : documents) {
        readers.push_back(std::make_unique<DocumentReader>(document.file->get(), document.name));
    }
    DocumentReader* cells = readers[0].get();
    DocumentReader* parts = readers.size() == 2 ? readers[1].get() : nullptr;
    if (!parts && cells->head().mode == DocumentMode::parts) {
        std::swap(cells, parts);
    }
    if (cells && parts && cells->head().mode == DocumentMode::parts && parts->head().mode == DocumentMode::cell) {
        cells->refuse_mode("the cell document comes first: give " + documents[1].name + " before " +
                           documents[0].name);
    }
    ReportSetting setting;
    setting.ignored = arguments.ignored;
    setting.cells_file = cells ? documents.front().name : "";
    setting.parts_file = parts ? documents.back().name : "";
    setting.cells_artifact = cells ? artifact_of(arguments, 0) : "";
    setting.parts_artifact = parts ? artifact_of(arguments, documents.size() - 1) : "";
    setting.key_seed = seed;
    setting.fail_on = arguments.fail_on;
    setting.approvals = approvals;
    setting.today = today();
    std::vector<std::unique_ptr<OutputSink>> sinks;
    std::vector<std::unique_ptr<ReportFormat>> formats;
    for (std::size_t at = 0; at < outputs.size(); ++at) {
        sinks.push_back(std::make_unique<OutputSink>(*outputs[at]));
        formats.push_back(make_format(arguments.reports[at].format, *sinks.back(),
                                      arguments.pictures.value_or(default_pictures)));
    }
    EveryFormat format(std::move(formats));
    Report report(format, baseline, setting);
    run_rules(cells, parts, report, seed);
    const Summary& summary = report.finish();
    if (!put_in_place(arguments, outputs, sinks)) {
        return audit_cannot_write;
    }
    return summary.failed ? audit_fail : audit_pass;
}

bool take_option(const std::vector<std::string>& arguments, std::size_t& at, CheckArguments& parsed,
                 std::optional<std::string>& early_output, std::optional<std::string>& fail_on,
                 std::string& problem) {
    const std::string& option = arguments[at];
    if (option == "--format" || option == "--output") {
        std::optional<std::string> value;
        return take_option_value(arguments, at, value, problem) &&
               take_report_option(option, *value, parsed.reports, early_output, problem);
    }
    if (option == "--artifact") {
        std::optional<std::string> artifact;
        if (!take_option_value(arguments, at, artifact, problem)) {
            return false;
        }
        if (artifact->empty()) {
            problem = "--artifact is empty: give the path of the file the document's findings lie in";
            return false;
        }
        parsed.artifacts.push_back(*artifact);
        return true;
    }
    if (option == "--pictures") {
        std::optional<std::string> count;
        if (parsed.pictures) {
            problem = option + " is given twice";
            return false;
        }
        std::size_t pictures = 0;
        if (!take_option_value(arguments, at, count, problem) || !picture_count(*count, pictures, problem)) {
            return false;
        }
        parsed.pictures = pictures;
        return true;
    }
    if (option == "--baseline") {
        return take_option_value(arguments, at, parsed.baseline, problem);
    }
    if (option == "--approvals") {
        return take_option_value(arguments, at, parsed.approvals, problem);
    }
    if (option == "--fail-on") {
        if (!take_option_value(arguments, at, fail_on, problem)) {
            return false;
        }
        const auto policy = fail_on_by_name(*fail_on);
        if (!policy) {
            problem = "unknown --fail-on " + *fail_on + " (error, warning or never)";
            return false;
        }
        parsed.fail_on = *policy;
        return true;
    }
    if (option == "--help") {
        parsed.help = true;
        return true;
    }
    if (option == "--ignore") {
        std::optional<std::string> id;
        if (!take_option_value(arguments, at, id, problem)) {
            return false;
        }
        const auto rule = rule_by_id(*id);
        if (!rule) {
            problem = "unknown rule " + *id;
            return false;
        }
        parsed.ignored[static_cast<std::size_t>(*rule)] = true;
        return true;
    }
    problem = "unknown option " + option;
    return false;
}

// The documents, then the baseline, then the approvals.
std::vector<std::string> input_arguments(const CheckArguments& arguments) {
    std::vector<std::string> inputs = arguments.documents;
    for (const std::optional<std::string>& file : {arguments.baseline, arguments.approvals}) {
        if (file) {
            inputs.push_back(*file);
        }
    }
    return inputs;
}

std::vector<std::string> given(const std::optional<std::string>& file) {
    return file ? std::vector<std::string>{*file} : std::vector<std::string>{};
}

}  // namespace

ParsedCheckArguments parse_check_arguments(const std::vector<std::string>& arguments) {
    CheckArguments parsed;
    std::optional<std::string> fail_on;
    std::optional<std::string> early_output;
    std::string problem;
    for (std::size_t at = 0; at < arguments.size(); ++at) {
        const std::string& argument = arguments[at];
        if (argument.size() > 1 && argument.compare(0, 1, "-") == 0) {
            if (!take_option(arguments, at, parsed, early_output, fail_on, problem)) {
                return {std::nullopt, problem};
            }
        } else {
            parsed.documents.push_back(argument);
        }
    }
    if (parsed.help) {
        return {parsed, ""};
    }
    if (parsed.documents.empty() || parsed.documents.size() > 2) {
        return {std::nullopt, "check takes a cell document, a parts document, or both"};
    }
    if (parsed.reports.empty()) {
        parsed.reports.push_back({FormatKind::text, early_output});
    }
    problem = report_problem(parsed.reports, parsed.artifacts, parsed.documents);
    if (!problem.empty()) {
        return {std::nullopt, problem};
    }
    const bool page = std::any_of(parsed.reports.begin(), parsed.reports.end(),
                                  [](const ReportRequest& report) { return report.format == FormatKind::html; });
    if (parsed.pictures && !page) {
        return {std::nullopt, "--pictures is for --format html"};
    }
    const std::vector<std::string> inputs = input_arguments(parsed);
    if (std::count(inputs.begin(), inputs.end(), standard_input_argument) > 1) {
        return {std::nullopt, "standard input can be only one of the inputs"};
    }
    return {parsed, ""};
}

int run_check(const CheckArguments& arguments) {
    std::vector<std::optional<std::string>> outputs;
    for (const ReportRequest& report : arguments.reports) {
        outputs.push_back(report.output);
    }
    const std::string refusal = output_refusal(outputs, input_arguments(arguments));
    if (!refusal.empty()) {
        print_audit_error(refusal);
        return audit_usage;
    }
    // The approvals, then the baseline, each read whole, before any document is opened.
    const std::uint64_t seed = random_seed();
    std::vector<Input> approvals_input;
    if (!open_all(given(arguments.approvals), approvals_input)) {
        return audit_cannot_open;
    }
    std::optional<Approvals> approvals;
    try {
        if (!approvals_input.empty()) {
            approvals = read_approvals(approvals_input[0].file->get(), approvals_input[0].name, seed);
        }
    } catch (const ApprovalsError& error) {
        print_audit_error(error.what());
        return audit_usage;
    }
    std::vector<Input> baseline_input;
    if (!open_all(given(arguments.baseline), baseline_input)) {
        return audit_cannot_open;
    }
    try {
        const Fingerprints baseline = baseline_input.empty()
                                          ? Fingerprints{}
                                          : read_baseline(baseline_input[0].file->get(), baseline_input[0].name);
        std::vector<Input> documents;
        if (!open_all(arguments.documents, documents)) {
            return audit_cannot_open;
        }
        std::vector<std::unique_ptr<ReportOutput>> outputs;
        for (const ReportRequest& report : arguments.reports) {
            outputs.push_back(ReportOutput::open(report.output));
            if (!outputs.back()->good()) {
                print_audit_error(outputs.back()->failure());
                return audit_cannot_write;
            }
        }
        return check_documents(arguments, documents, baseline, approvals ? &*approvals : nullptr, outputs, seed);
    } catch (const DocumentError& error) {
        print_audit_error(error.what());
        return audit_bad_input;
    }
}

std::string check_help() {
    std::string help = audit_usage_line(check_syntax) + "\n" +
        "Checks a cell document, a parts document or both (the cell document first).\n"
        "  --format F        the report: " + format_names() + "; text by default\n"
        "  --output FILE     writes the report of the --format before it into FILE, all or nothing\n"
        "  --artifact PATH   the file a document's findings lie in, for sarif and codequality; once a document\n"
        "  --baseline FILE   an earlier JSON report: its findings are old debt, counted apart\n"
        "  --approvals FILE  intended exceptions, each with its reason: counted apart\n"
        "  --ignore RULE     turns a rule off; once for each rule\n"
        "  --fail-on LEVEL   which new findings fail the run: error (the default), warning or never\n"
        "  --pictures N      the most cells the html page draws\n"
        "Rules:\n";
    std::size_t width = 0;
    for (const RuleInfo& rule : all_rules()) {
        width = std::max(width, rule.id.size());
    }
    for (const RuleInfo& rule : all_rules()) {
        const std::string_view severity = severity_name(rule.severity);
        help += "  " + std::string(rule.id) + std::string(width - rule.id.size() + 2, ' ') + std::string(severity) +
                std::string(9 - severity.size(), ' ') + std::string(rule.summary) + "\n";
    }
    return help + "Status: 0 nothing fails the run, 1 findings fail it, 64 wrong arguments or approvals, "
                  "65 a bad document or baseline, 66 an input cannot be opened, 74 the report cannot be written, 130 stopped\n";
}

int check_command(const std::vector<std::string>& arguments) {
    const ParsedCheckArguments parsed = parse_check_arguments(arguments);
    if (!parsed.arguments) {
        print_audit_error(parsed.problem + "; " + audit_usage_line(check_syntax));
        return audit_usage;
    }
    if (parsed.arguments->help) {
        return print_help(check_help());
    }
    return run_check(*parsed.arguments);
}
