#include "audit/diff/diff_command.h"

#include <memory>

#include "audit/audit_io.h"
#include "audit/audit_status.h"
#include "audit/diff/change_spool.h"
#include "audit/diff/document_diff.h"
#include "audit/help_output.h"
#include "audit/option_value.h"

const char diff_syntax[] =
    "diff [--format text|json] [--output FILE] [--fail-on any|breaking|never] OLD.json NEW.json";

namespace {

// Writes the head, the spooled changes and the end; false when the report
// or the spool failed (`out` tells which).
bool write_report(ReportOutput& out, const DiffArguments& arguments, const DocumentDiff& diff,
                  ChangeSpool& spool) {
    if (!spool.rewind() || !out.write(report_head(arguments.format, diff.mode(), diff.counts()))) {
        return false;
    }
    Change change;
    bool first = true;
    while (spool.next(change)) {
        const bool record_ambiguous = change.record && diff.record_ambiguous(*change.record);
        change.ambiguous = change.ambiguous || record_ambiguous;
        if (!out.write(report_change(arguments.format, change, change_path(change, record_ambiguous), first))) {
            return false;
        }
        first = false;
    }
    return spool.good() && out.write(report_end(arguments.format));
}

std::optional<DiffFailOn> diff_fail_on_by_name(const std::string& name) {
    if (name == "any") {
        return DiffFailOn::any;
    }
    if (name == "breaking") {
        return DiffFailOn::breaking;
    }
    if (name == "never") {
        return DiffFailOn::never;
    }
    return std::nullopt;
}

bool fails_run(DiffFailOn fail_on, const DiffCounts& counts) {
    switch (fail_on) {
    case DiffFailOn::any:
        return counts.total() > 0;
    case DiffFailOn::breaking:
        return counts.breaking > 0;
    case DiffFailOn::never:
        break;
    }
    return false;
}

}  // namespace

ParsedDiffArguments parse_diff_arguments(const std::vector<std::string>& arguments) {
    DiffArguments parsed;
    std::optional<std::string> format;
    std::optional<std::string> fail_on;
    std::vector<std::string> documents;
    std::string problem;
    for (std::size_t at = 0; at < arguments.size(); ++at) {
        const std::string& argument = arguments[at];
        if (argument == "--format") {
            if (!take_option_value(arguments, at, format, problem)) {
                return {std::nullopt, problem};
            }
            const auto kind = diff_format_by_name(*format);
            if (!kind) {
                return {std::nullopt, "unknown format " + *format + " (text or json)"};
            }
            parsed.format = *kind;
        } else if (argument == "--output") {
            if (!take_option_value(arguments, at, parsed.output, problem)) {
                return {std::nullopt, problem};
            }
        } else if (argument == "--fail-on") {
            if (!take_option_value(arguments, at, fail_on, problem)) {
                return {std::nullopt, problem};
            }
            const auto policy = diff_fail_on_by_name(*fail_on);
            if (!policy) {
                return {std::nullopt, "unknown --fail-on " + *fail_on + " (any, breaking or never)"};
            }
            parsed.fail_on = *policy;
        } else if (argument == "--help") {
            parsed.help = true;
        } else if (argument.size() > 1 && argument[0] == '-') {
            return {std::nullopt, "unknown option " + argument};
        } else {
            documents.push_back(argument);
        }
    }
    if (parsed.help) {
        return {parsed, ""};
    }
    if (documents.size() != 2) {
        return {std::nullopt, "diff takes two documents, OLD and NEW"};
    }
    if (documents[0] == standard_input_argument && documents[1] == standard_input_argument) {
        return {std::nullopt, "standard input can be only one of the documents"};
    }
    parsed.old_document = documents[0];
    parsed.new_document = documents[1];
    return {parsed, ""};
}

int run_diff(const DiffArguments& arguments) {
    const std::string refusal =
        output_refusal(arguments.output, {arguments.old_document, arguments.new_document});
    if (!refusal.empty()) {
        print_audit_error(refusal);
        return audit_usage;
    }
    Input old_input = open_input(arguments.old_document);
    if (!old_input.file) {
        print_audit_error(cannot_open_message(old_input.name));
        return audit_cannot_open;
    }
    Input new_input = open_input(arguments.new_document);
    if (!new_input.file) {
        print_audit_error(cannot_open_message(new_input.name));
        return audit_cannot_open;
    }
    // OLD is read again at offsets: a stream, in the copy made as it is read.
    std::unique_ptr<StreamCopy> old_copy;
    const std::unique_ptr<FileStream> scratch = open_scratch_file();
    if (!old_input.seekable) {
        old_copy = StreamCopy::open(old_input.name);
    }
    if (!scratch || (!old_input.seekable && !old_copy)) {
        print_audit_error(temporary_failed_message());
        return audit_cannot_write;
    }
    ChangeSpool spool(scratch->get());
    std::unique_ptr<DocumentDiff> diff;
    try {
        const OldSource old_source{old_input.file->get(), old_copy ? old_copy->file() : old_input.file->get(),
                                   old_copy.get()};
        const NewInput new_use = new_input.seekable ? NewInput::seekable : NewInput::streamed;
        diff = std::make_unique<DocumentDiff>(old_source, old_input.name, new_input.file->get(), new_input.name,
                                              new_use, spool, random_seed());
    } catch (const DocumentError& error) {
        print_audit_error(error.what());
        return audit_bad_input;
    } catch (const TemporaryFailed& error) {
        print_audit_error(error.what());
        return audit_cannot_write;
    }
    const std::unique_ptr<ReportOutput> out = ReportOutput::open(arguments.output);
    if (!write_report(*out, arguments, *diff, spool) || !out->commit()) {
        print_audit_error(spool.good() ? out->failure() : temporary_failed_message());
        return audit_cannot_write;
    }
    return fails_run(arguments.fail_on, diff->counts()) ? audit_found : audit_same;
}

std::string diff_help() {
    return audit_usage_line(diff_syntax) + "\n" +
           "Tells what changed between two releases of a library, OLD and NEW, documents of one mode.\n"
           "  --format F        the report: text (the default) or json\n"
           "  --output FILE     writes the report into FILE, all or nothing\n"
           "  --fail-on WHAT    which changes fail the run: any (the default), breaking or never\n"
           "Status: 0 nothing fails the run, 1 changes fail it, 64 wrong arguments, 65 a bad document, "
           "66 a document cannot be opened, 74 the report cannot be written\n";
}

int diff_command(const std::vector<std::string>& arguments) {
    const ParsedDiffArguments parsed = parse_diff_arguments(arguments);
    if (!parsed.arguments) {
        print_audit_error(parsed.problem + "; " + audit_usage_line(diff_syntax));
        return audit_usage;
    }
    return parsed.arguments->help ? print_help(diff_help()) : run_diff(*parsed.arguments);
}
