/*
 * Carries the diff command from its arguments to an exit status. Parsing settles the options and
 * refuses bad combinations before a file is opened. The run then opens the inputs, loads the part
 * placements if asked, and compares the documents while the changes collect in a scratch file.
 * Only then is the report written, since its head needs the final counts; the changes are read
 * back from the spool for it. Each kind of failure prints one message and returns its own status.
 */
#include "audit/diff/diff_command.h"

#include <algorithm>
#include <memory>
#include <set>

#include "audit/audit_io.h"
#include "audit/audit_status.h"
#include "audit/diff/change_spool.h"
#include "audit/diff/document_diff.h"
#include "audit/diff/part_placements.h"
#include "audit/help_output.h"
#include "audit/page/diff_page.h"
#include "document/reader.h"

namespace {

// The documents, then the parts document, then the cell document of a
// parts diff's page.
std::vector<std::string> input_arguments(const DiffArguments& arguments) {
    // run_diff() relies on this order: 0 and 1 are the documents, 2 is the parts document when
    // there is one, and the cell document, when given, is last.
    std::vector<std::string> inputs{arguments.old_document, arguments.new_document};
    for (const std::optional<std::string>& file : {arguments.parts, arguments.cells}) {
        if (file) {
            inputs.push_back(*file);
        }
    }
    return inputs;
}

// With three changes of which none is breaking, `any` fails the run, `breaking` and `never` do
// not.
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

// Keeps the cells of the document that the pictured parts place on top.
void read_top_cells(std::FILE* file, const std::string& name, PictureStore& pictures) {
    // The wanted names come from the pictures already stored, so this must run after the
    // comparison that fills the store.
    const std::set<std::string> wanted = pictures.wanted_cells();
    DocumentReader reader(file, name);
    if (reader.head().mode != DocumentMode::cell) {
        throw DocumentError(name, 0, "not a cell document: --cells takes the cell library's document");
    }
    while (const Cell* const cell = reader.next_cell()) {
        // The reader hands out a pointer to a const cell, so a copy is made for the store, and
        // only for cells that are wanted.
        if (wanted.count(cell->name) != 0) {
            pictures.add_cell(Cell(*cell));
        }
    }
}

}  // namespace

ParsedDiffArguments parse_diff_arguments(const std::vector<std::string>& arguments) {
    DiffArguments parsed;
    CommandLine line;
    // Called for the options given; an empty string means the option was accepted. Only the
    // picture count can report a problem here.
    const auto take = [&parsed](const GivenOption& given) {
        std::string problem;
        switch (given.row.option) {
        // The cast needs the enumerators to stand in the same order as the option's list of
        // choices; the same holds for fail_on below.
        case Option::format: parsed.format = static_cast<DiffFormat>(given.choice); break;
        case Option::output: parsed.output = given.value; break;
        case Option::parts: parsed.parts = given.value; break;
        case Option::fail_on: parsed.fail_on = static_cast<DiffFailOn>(given.choice); break;
        case Option::pictures: picture_count(given.value, parsed.pictures, problem); break;
        case Option::cells: parsed.cells = given.value; break;
        default: break;
        }
        return problem;
    };
    std::string problem = parse_command_line(AuditCommand::diff, arguments, take, line);
    if (!problem.empty()) {
        return {std::nullopt, problem};
    }
    // Help is answered before the operands are counted, so --help works without naming any
    // documents.
    parsed.help = line.help;
    if (parsed.help) {
        return {parsed, ""};
    }
    if (line.operands.size() != 2) {
        return {std::nullopt, "diff takes two documents, OLD and NEW"};
    }
    // Tells whether a format name is the selected one. It reads parsed.format, which is final only
    // once the whole command line has been parsed, so the order of the options does not matter.
    const auto written = [&parsed](std::string_view format) {
        return diff_format_choices()[static_cast<std::size_t>(parsed.format)] == format;
    };
    parsed.old_document = line.operands[0];
    parsed.new_document = line.operands[1];
    problem = misplaced_option(AuditCommand::diff, line, written);
    if (problem.empty()) {
        problem = standard_input_refusal(input_arguments(parsed));
    }
    // Exactly one of the two is filled: the arguments when there is no problem, otherwise the
    // problem.
    return {problem.empty() ? std::optional<DiffArguments>(parsed) : std::nullopt, problem};
}

int run_diff(const DiffArguments& arguments) {
    const std::vector<std::string> input_names = input_arguments(arguments);
    // Checked before any input is opened, with the output and all input names at hand.
    const std::string refusal = output_refusal({arguments.output}, input_names);
    if (!refusal.empty()) {
        print_audit_error(refusal);
        return audit_usage;
    }
    std::vector<Input> inputs;
    for (const std::string& name : input_names) {
        inputs.push_back(open_input(name));
        if (!inputs.back().file) {
            print_audit_error(cannot_open_message(inputs.back().name));
            return audit_cannot_open;
        }
    }
    Input& old_input = inputs[0];
    Input& new_input = inputs[1];
    // One seed serves both the placements and the comparison.
    const std::uint64_t seed = random_seed();
    std::unique_ptr<PartPlacements> placements;
    if (arguments.parts) {
        try {
            // Index 2 is the parts document whenever --parts was given. The reader lives only
            // inside this block, so the placements must take all they need from it while being
            // built.
            DocumentReader parts(inputs[2].file->get(), inputs[2].name);
            placements = std::make_unique<PartPlacements>(parts, seed);
        } catch (const DocumentError& error) {
            print_audit_error(error.what());
            return audit_bad_input;
        }
    }
    // OLD is read again at offsets: a stream, in the copy made as it is read.
    std::unique_ptr<StreamCopy> old_copy;
    const std::unique_ptr<FileStream> scratch = open_scratch_file();
    if (!old_input.seekable) {
        old_copy = StreamCopy::open(old_input.name);
    }
    // The scratch file is needed in every run, the copy only when OLD is not seekable.
    if (!scratch || (!old_input.seekable && !old_copy)) {
        print_audit_error(temporary_failed_message());
        return audit_cannot_write;
    }
    // The spool does not close the file; `scratch` is declared earlier and so outlives it.
    ChangeSpool spool(scratch->get());
    std::unique_ptr<AffectedParts> affected;
    if (placements) {
        // With --parts this sink stands in front of the spool and also counts the affected parts.
        affected = std::make_unique<AffectedParts>(*placements, spool);
    }
    PictureStore pictures(arguments.pictures);
    const bool page = arguments.format == DiffFormat::html;
    std::unique_ptr<DocumentDiff> diff;
    try {
        // The first file is the one OLD is read from, the second the one for reading at offsets:
        // the copy for a stream, otherwise the same file twice.
        const OldSource old_source{old_input.file->get(), old_copy ? old_copy->file() : old_input.file->get(),
                                   old_copy.get()};
        const NewInput new_use = new_input.seekable ? NewInput::seekable : NewInput::streamed;
        ChangeSink& sink = affected ? static_cast<ChangeSink&>(*affected) : spool;
        // With placements the documents must be cell documents, and ModeRefused reports otherwise.
        // Pictures are collected only for the HTML page; other formats pass null.
        diff = std::make_unique<DocumentDiff>(
            old_source, old_input.name, new_input.file->get(), new_input.name, new_use, sink, seed,
            placements ? std::optional<DocumentMode>(DocumentMode::cell) : std::nullopt, page ? &pictures : nullptr);
        if (arguments.cells) {
            // The mode is known only once the documents have been read, so this check cannot be
            // made while parsing the arguments.
            if (diff->mode() != DocumentMode::parts) {
                print_audit_error("--cells " + inputs.back().name + " is for a diff of parts documents");
                return audit_usage;
            }
            read_top_cells(inputs.back().file->get(), inputs.back().name, pictures);
        }
    } catch (const ModeRefused&) {
        print_audit_error("--parts goes with a diff of cell documents, and " + old_input.name +
                          " is a parts document: diff the cell documents, or leave --parts out");
        return audit_usage;
    } catch (const DocumentError& error) {
        print_audit_error(error.what());
        return audit_bad_input;
    } catch (const TemporaryFailed& error) {
        print_audit_error(error.what());
        return audit_cannot_write;
    }
    DiffCounts counts = diff->counts();
    // Left empty without --parts, which makes the reports omit the figure instead of showing 0.
    if (affected) {
        counts.affected_parts = affected->count();
    }
    // Opened only after the comparison has succeeded; the error returns above leave before the
    // output is touched.
    const std::unique_ptr<ReportOutput> out = ReportOutput::open(arguments.output);
    OutputSink sink(*out);
    std::optional<PartListing> listing;
    if (placements) {
        listing.emplace(*placements);
    }
    const DiffReportSetting setting{*diff, old_input.name, new_input.name, listing ? &*listing : nullptr, &pictures};
    const std::unique_ptr<DiffReportFormat> format = make_diff_format(arguments.format, sink, setting);
    const bool written = write_diff_report(*format, setting, counts, spool, sink);
    // commit() runs only if the whole report was written.
    if (!written || !out->commit()) {
        // The spool is asked first, because a failure to read the changes back also stops the
        // report and would otherwise be blamed on the output.
        print_audit_error(spool.good() ? out->failure() : temporary_failed_message());
        return audit_cannot_write;
    }
    // Affected parts play no role in the status; only the counts of the changes do.
    return fails_run(arguments.fail_on, diff->counts()) ? audit_fail : audit_pass;
}

std::string diff_help() {
    return command_help(AuditCommand::diff) +
           "Status: 0 nothing fails the run, 1 changes fail it, 64 wrong arguments, 65 a bad document, "
           "66 a document cannot be opened, 74 the report cannot be written, 130 stopped\n";
}

int diff_command(const std::vector<std::string>& arguments) {
    const ParsedDiffArguments parsed = parse_diff_arguments(arguments);
    if (!parsed.arguments) {
        print_audit_error(parsed.problem + "; " + command_usage(AuditCommand::diff));
        return audit_usage;
    }
    return parsed.arguments->help ? print_help(diff_help()) : run_diff(*parsed.arguments);
}
