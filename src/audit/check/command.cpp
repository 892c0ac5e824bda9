/*
 * Carries the check command from its arguments to an exit status. Options are taken one by one
 * into a CheckArguments, which is then checked as a whole; a problem there comes back as a line of
 * text, not as an exception. The run reads the approvals and the baseline, opens the documents and
 * then the outputs, and hands the findings of a single pass over the documents to all requested
 * reports. Reports are put in place only after the rules have run to their end, so a bad document
 * leaves none in place. Exceptions raised for bad input become exit statuses in run_check.
 */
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
#include "document/reader.h"

namespace {

// The day in UTC, YYYY-MM-DD.
std::string today() {
    const std::time_t now = std::time(nullptr);
    const std::tm* day = std::gmtime(&now);
    char text[16] = "";
    // gmtime gives null for a time it cannot represent; the day is then an empty string.
    if (day) {
        std::strftime(text, sizeof text, "%Y-%m-%d", day);
    }
    return text;
}

// Stops at the first input that cannot be opened, with its line already printed, so callers only
// return a status. Each input is stored before it is tested, because the message takes its name
// from there.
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
    // Takes over the formats and calls them in the order in which the reports were requested.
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
    // `at` indexes whichever list is used, so the artifacts must be none or as many as the
    // documents; a shorter list would be read past its end.
    return arguments.artifacts.empty() ? arguments.documents[at] : arguments.artifacts[at];
}

// Puts every report in place once all are written whole, the one to
// standard output last; false, with its line printed, at the first that fails.
bool put_in_place(const CheckArguments& arguments, std::vector<std::unique_ptr<ReportOutput>>& outputs,
                  std::vector<std::unique_ptr<OutputSink>>& sinks) {
    // The lists run in parallel: report `at` writes through sinks[at] to outputs[at]. Flushing all
    // of them before the first commit means that a write that fails in the last report still
    // leaves none in place.
    for (std::size_t at = 0; at < outputs.size(); ++at) {
        if (!sinks[at]->flush()) {
            print_audit_error(outputs[at]->failure());
            return false;
        }
    }
    for (const bool to_standard_output : {false, true}) {
        for (std::size_t at = 0; at < outputs.size(); ++at) {
            // The ! applies to the optional alone: a report without an output path gives true and
            // so waits for the second round. Files committed before a failure stay where they are.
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
    // A single document may be of either mode. If it holds parts, the swap leaves cells null and
    // parts pointing to its reader; from here on a null pointer means that there is no document of
    // that kind.
    if (!parts && cells->head().mode == DocumentMode::parts) {
        std::swap(cells, parts);
    }
    // Matches only the reversed pair, for which the right order can be named. Two documents of the
    // same mode go on to run_rules.
    if (cells && parts && cells->head().mode == DocumentMode::parts && parts->head().mode == DocumentMode::cell) {
        cells->refuse_mode("the cell document comes first: give " + documents[1].name + " before " +
                           documents[0].name);
    }
    ReportSetting setting;
    setting.ignored = arguments.ignored;
    // With one document, front() and back() are the same element. A parts document given alone
    // thus leaves the cell names empty and takes its own name from back() and its artifact from
    // index 1 - 1 = 0.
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
        // The sinks are held by pointer so that a reference to one stays good while the vector
        // grows.
        sinks.push_back(std::make_unique<OutputSink>(*outputs[at]));
        formats.push_back(make_format(arguments.reports[at].format, *sinks.back(),
                                      arguments.pictures.value_or(default_pictures)));
    }
    EveryFormat format(std::move(formats));
    Report report(format, baseline, setting);
    run_rules(cells, parts, report, seed);
    // Has to come before put_in_place, or anything a format writes at its end would miss the flush
    // and the commit.
    const Summary& summary = report.finish();
    // A report that cannot be written decides the status, even when the findings alone would fail
    // the run.
    if (!put_in_place(arguments, outputs, sinks)) {
        return audit_cannot_write;
    }
    return summary.failed ? audit_fail : audit_pass;
}

// Takes one option into `parsed`: each --output goes with the --format
// before it, one given before any (kept in `early_output`) with the first.
std::string take_option(const GivenOption& given, CheckArguments& parsed, std::optional<std::string>& early_output) {
    switch (given.row.option) {
    case Option::format:
        // Only the first format takes early_output. `--output a --format json --format text
        // --output b` writes the JSON report to a and the text report to b.
        parsed.reports.push_back(
            {static_cast<FormatKind>(given.choice), parsed.reports.empty() ? early_output : std::nullopt});
        break;
    case Option::output:
        (parsed.reports.empty() ? early_output : parsed.reports.back().output) = given.value;
        break;
    case Option::artifact:
        if (given.value.empty()) {
            return "--artifact is empty: give the path of the file the document's findings lie in";
        }
        parsed.artifacts.push_back(given.value);
        break;
    case Option::baseline: parsed.baseline = given.value; break;
    case Option::approvals: parsed.approvals = given.value; break;
    case Option::ignore: {
        const auto rule = rule_by_id(given.value);
        if (!rule) {
            return "unknown rule " + given.value;
        }
        // The flag is indexed by the rule's number, so several --ignore options add up, and naming
        // a rule twice changes nothing more.
        parsed.ignored[static_cast<std::size_t>(*rule)] = true;
        break;
    }
    case Option::fail_on: parsed.fail_on = static_cast<FailOn>(given.choice); break;
    case Option::pictures: {
        std::string problem;
        // The optional needs a value before picture_count can fill it by reference. The problem
        // text is empty when the count was accepted.
        parsed.pictures.emplace();
        picture_count(given.value, *parsed.pictures, problem);
        return problem;
    }
    default: break;
    }
    return "";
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

// Gives a list of none or one, so that open_all serves the optional files too and an empty list of
// inputs means that the option was absent.
std::vector<std::string> given(const std::optional<std::string>& file) {
    return file ? std::vector<std::string>{*file} : std::vector<std::string>{};
}

}  // namespace

ParsedCheckArguments parse_check_arguments(const std::vector<std::string>& arguments) {
    CheckArguments parsed;
    std::optional<std::string> early_output;
    CommandLine line;
    const auto take = [&](const GivenOption& given) { return take_option(given, parsed, early_output); };
    std::string problem = parse_command_line(AuditCommand::check, arguments, take, line);
    if (!problem.empty()) {
        return {std::nullopt, problem};
    }
    // Help returns before the operands are counted, so `check --help` is not refused for lack of a
    // document.
    parsed.help = line.help;
    if (parsed.help) {
        return {parsed, ""};
    }
    parsed.documents = line.operands;
    if (parsed.documents.empty() || parsed.documents.size() > 2) {
        return {std::nullopt, "check takes a cell document, a parts document, or both"};
    }
    // Without any --format the report is text, and an --output given on its own is still waiting
    // in early_output.
    if (parsed.reports.empty()) {
        parsed.reports.push_back({FormatKind::text, early_output});
    }
    // Tells whether a format of this name was requested. The enum's value is the index, so
    // format_choices() must list its names in the order of FormatKind.
    const auto written = [&parsed](std::string_view format) {
        const std::vector<std::string_view> names = format_choices();
        return std::any_of(parsed.reports.begin(), parsed.reports.end(), [&](const ReportRequest& report) {
            return names[static_cast<std::size_t>(report.format)] == format;
        });
    };
    problem = report_problem(parsed.reports, parsed.artifacts, parsed.documents);
    // The checks run in order and each is skipped once there is a problem, so the first one found
    // is the one reported.
    if (problem.empty()) {
        problem = misplaced_option(AuditCommand::check, line, written);
    }
    if (problem.empty()) {
        problem = standard_input_refusal(input_arguments(parsed));
    }
    return {problem.empty() ? std::optional<CheckArguments>(parsed) : std::nullopt, problem};
}

int run_check(const CheckArguments& arguments) {
    std::vector<std::optional<std::string>> outputs;
    for (const ReportRequest& report : arguments.reports) {
        outputs.push_back(report.output);
    }
    // Runs before anything is opened, so a refusal leaves every file untouched.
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
        // A bad approvals file ends with the status for wrong arguments, whereas a bad baseline or
        // document ends with the one for bad input, below. The help text states the same split.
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
        // Hides the list of paths of the same name above. The outputs are opened once all inputs
        // are open but before a rule runs, so an output that cannot be opened ends the run before
        // the documents are worked through.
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
    std::string help = command_help(AuditCommand::check) + "Rules:\n";
    std::size_t width = 0;
    for (const RuleInfo& rule : all_rules()) {
        width = std::max(width, rule.id.size());
    }
    // Ids are padded to the longest one plus two spaces: if that has 20 characters, an id of 12
    // gets 20 - 12 + 2 = 10 spaces.
    for (const RuleInfo& rule : all_rules()) {
        const std::string_view severity = severity_name(rule.severity);
        // The severity column is nine characters wide. A longer severity name would wrap the
        // unsigned subtraction below, so the 9 has to grow with it.
        help += "  " + std::string(rule.id) + std::string(width - rule.id.size() + 2, ' ') + std::string(severity) +
                std::string(9 - severity.size(), ' ') + std::string(rule.summary) + "\n";
    }
    return help + "Status: 0 nothing fails the run, 1 findings fail it, 64 wrong arguments or approvals, "
                  "65 a bad document or baseline, 66 an input cannot be opened, 74 the report cannot be written, 130 stopped\n";
}

int check_command(const std::vector<std::string>& arguments) {
    const ParsedCheckArguments parsed = parse_check_arguments(arguments);
    if (!parsed.arguments) {
        print_audit_error(parsed.problem + "; " + command_usage(AuditCommand::check));
        return audit_usage;
    }
    if (parsed.arguments->help) {
        return print_help(check_help());
    }
    return run_check(*parsed.arguments);
}
