#include "audit/check/command.h"

#include <algorithm>
#include <memory>

#include "audit/audit_io.h"
#include "audit/audit_status.h"
#include "audit/check/baseline.h"
#include "audit/check/checker.h"
#include "audit/option_value.h"
#include "document/reader.h"

const char check_syntax[] =
    "check [--format text|json|junit|html] [--output FILE] [--baseline FILE] [--ignore RULE]... [--pictures N] "
    "CELLS.json [PARTS.json]";

namespace {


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

// Reads the documents and writes the report; raises DocumentError for a bad input.
int check_documents(const CheckArguments& arguments, std::vector<Input>& documents, const Fingerprints& baseline,
                    ReportOutput& output) {
    std::vector<std::unique_ptr<DocumentReader>> readers;
    for (Input& document : documents) {
        readers.push_back(std::make_unique<DocumentReader>(document.file->get(), document.name));
    }
    DocumentReader* cells = readers[0].get();
    DocumentReader* parts = readers.size() == 2 ? readers[1].get() : nullptr;
    if (!parts && cells->head().mode == DocumentMode::parts) {
        std::swap(cells, parts);
    }
    ReportSetting setting;
    setting.ignored = arguments.ignored;
    setting.cells_file = cells ? documents.front().name : "";
    setting.parts_file = parts ? documents.back().name : "";
    const std::uint64_t seed = random_seed();
    setting.key_seed = seed;
    OutputSink sink(output);
    const std::unique_ptr<ReportFormat> format =
        make_format(arguments.format, sink, arguments.pictures.value_or(default_pictures));
    Report report(*format, baseline, setting);
    run_rules(cells, parts, report, seed);
    const Summary& summary = report.finish();
    if (!sink.flush() || !output.commit()) {
        print_audit_error(output.failure());
        return audit_cannot_write;
    }
    return summary.errors > 0 ? audit_found : audit_same;
}

bool take_option(const std::vector<std::string>& arguments, std::size_t& at, CheckArguments& parsed,
                 std::optional<std::string>& format, std::string& problem) {
    const std::string& option = arguments[at];
    if (option == "--format") {
        if (!take_option_value(arguments, at, format, problem)) {
            return false;
        }
        const auto kind = format_by_name(*format);
        if (!kind) {
            problem = "unknown format " + *format + " (text, json, junit or html)";
            return false;
        }
        parsed.format = *kind;
        return true;
    }
    if (option == "--output") {
        return take_option_value(arguments, at, parsed.output, problem);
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

// The documents, then the baseline.
std::vector<std::string> input_arguments(const CheckArguments& arguments) {
    std::vector<std::string> inputs = arguments.documents;
    if (arguments.baseline) {
        inputs.push_back(*arguments.baseline);
    }
    return inputs;
}

}  // namespace

ParsedCheckArguments parse_check_arguments(const std::vector<std::string>& arguments) {
    CheckArguments parsed;
    std::optional<std::string> format;
    std::string problem;
    for (std::size_t at = 0; at < arguments.size(); ++at) {
        const std::string& argument = arguments[at];
        if (argument.size() > 1 && argument.compare(0, 1, "-") == 0) {
            if (!take_option(arguments, at, parsed, format, problem)) {
                return {std::nullopt, problem};
            }
        } else {
            parsed.documents.push_back(argument);
        }
    }
    if (parsed.documents.empty() || parsed.documents.size() > 2) {
        return {std::nullopt, "check takes a cell document, a parts document, or both"};
    }
    if (parsed.pictures && parsed.format != FormatKind::html) {
        return {std::nullopt, "--pictures is for --format html"};
    }
    const std::vector<std::string> inputs = input_arguments(parsed);
    if (std::count(inputs.begin(), inputs.end(), standard_input_argument) > 1) {
        return {std::nullopt, "standard input can be only one of the inputs"};
    }
    return {parsed, ""};
}

int run_check(const CheckArguments& arguments) {
    const std::string refusal = output_refusal(arguments.output, input_arguments(arguments));
    if (!refusal.empty()) {
        print_audit_error(refusal);
        return audit_usage;
    }
    std::vector<Input> documents;
    std::vector<Input> baseline_input;
    if (!open_all(arguments.documents, documents) ||
        !open_all(arguments.baseline ? std::vector<std::string>{*arguments.baseline} : std::vector<std::string>{},
                  baseline_input)) {
        return audit_cannot_open;
    }
    try {
        const Fingerprints baseline = baseline_input.empty()
                                          ? Fingerprints{}
                                          : read_baseline(baseline_input[0].file->get(), baseline_input[0].name);
        const std::unique_ptr<ReportOutput> output = ReportOutput::open(arguments.output);
        if (!output->good()) {
            print_audit_error(output->failure());
            return audit_cannot_write;
        }
        return check_documents(arguments, documents, baseline, *output);
    } catch (const DocumentError& error) {
        print_audit_error(error.what());
        return audit_bad_input;
    }
}

int check_command(const std::vector<std::string>& arguments) {
    const ParsedCheckArguments parsed = parse_check_arguments(arguments);
    if (!parsed.arguments) {
        print_audit_error(parsed.problem + "; " + audit_usage_line(check_syntax));
        return audit_usage;
    }
    return run_check(*parsed.arguments);
}
