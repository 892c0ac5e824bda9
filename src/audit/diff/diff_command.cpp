#include "audit/diff/diff_command.h"

#include <algorithm>
#include <memory>

#include "audit/audit_io.h"
#include "audit/audit_status.h"
#include "audit/diff/change_spool.h"
#include "audit/diff/document_diff.h"
#include "document/reader.h"
#include "audit/option_value.h"
#include "audit/page/diff_page.h"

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

// Keeps the cells of the document that the pictured parts place on top.
void read_top_cells(std::FILE* file, const std::string& name, PictureStore& pictures) {
    const std::set<std::string> wanted = pictures.wanted_cells();
    DocumentReader reader(file, name);
    if (reader.head().mode != DocumentMode::cell) {
        throw DocumentError(name, 0, "not a cell document: --cells takes the cell library's document");
    }
    while (const Cell* const cell = reader.next_cell()) {
        if (wanted.count(cell->name) != 0) {
            pictures.add_cell(Cell(*cell));
        }
    }
}

}  // namespace

ParsedDiffArguments parse_diff_arguments(const std::vector<std::string>& arguments) {
    DiffArguments parsed;
    std::optional<std::string> format;
    std::optional<std::string> pictures;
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
                return {std::nullopt, "unknown format " + *format + " (text, json or html)"};
            }
            parsed.format = *kind;
        } else if (argument == "--output") {
            if (!take_option_value(arguments, at, parsed.output, problem)) {
                return {std::nullopt, problem};
            }
        } else if (argument == "--pictures") {
            if (!take_option_value(arguments, at, pictures, problem) ||
                !picture_count(*pictures, parsed.pictures, problem)) {
                return {std::nullopt, problem};
            }
        } else if (argument == "--cells") {
            if (!take_option_value(arguments, at, parsed.cells, problem)) {
                return {std::nullopt, problem};
            }
        } else if (argument.size() > 1 && argument[0] == '-') {
            return {std::nullopt, "unknown option " + argument};
        } else {
            documents.push_back(argument);
        }
    }
    if (documents.size() != 2) {
        return {std::nullopt, "diff takes two documents, OLD and NEW"};
    }
    if ((pictures || parsed.cells) && parsed.format != DiffFormat::html) {
        return {std::nullopt, std::string(pictures ? "--pictures" : "--cells") + " is for --format html"};
    }
    const std::vector<std::string> inputs = {documents[0], documents[1], parsed.cells.value_or("")};
    if (std::count(inputs.begin(), inputs.end(), standard_input_argument) > 1) {
        return {std::nullopt, "standard input can be only one of the documents"};
    }
    parsed.old_document = documents[0];
    parsed.new_document = documents[1];
    return {parsed, ""};
}

int run_diff(const DiffArguments& arguments) {
    std::vector<std::string> inputs = {arguments.old_document, arguments.new_document};
    if (arguments.cells) {
        inputs.push_back(*arguments.cells);
    }
    const std::string refusal = output_refusal(arguments.output, inputs);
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
    Input cells_input;
    if (arguments.cells) {
        cells_input = open_input(*arguments.cells);
        if (!cells_input.file) {
            print_audit_error(cannot_open_message(cells_input.name));
            return audit_cannot_open;
        }
    }
    ChangeSpool spool(scratch->get());
    PictureStore pictures(arguments.pictures);
    const bool page = arguments.format == DiffFormat::html;
    std::unique_ptr<DocumentDiff> diff;
    try {
        const OldSource old_source{old_input.file->get(), old_copy ? old_copy->file() : old_input.file->get(),
                                   old_copy.get()};
        const NewInput new_use = new_input.seekable ? NewInput::seekable : NewInput::streamed;
        diff = std::make_unique<DocumentDiff>(old_source, old_input.name, new_input.file->get(), new_input.name,
                                              new_use, spool, random_seed(), page ? &pictures : nullptr);
        if (cells_input.file) {
            if (diff->mode() != DocumentMode::parts) {
                print_audit_error("--cells " + cells_input.name + " is for a diff of parts documents");
                return audit_usage;
            }
            read_top_cells(cells_input.file->get(), cells_input.name, pictures);
        }
    } catch (const DocumentError& error) {
        print_audit_error(error.what());
        return audit_bad_input;
    } catch (const TemporaryFailed& error) {
        print_audit_error(error.what());
        return audit_cannot_write;
    }
    const std::unique_ptr<ReportOutput> out = ReportOutput::open(arguments.output);
    const auto write = [&](std::string_view text) { return out->write(text); };
    // Without the parts document, no part is known to be affected.
    const DiffPageSetting setting{old_input.name, new_input.name, diff->mode(), arguments.cells, nullptr, std::nullopt};
    const bool written = page ? write_diff_page(write, setting, *diff, spool, pictures)
                              : write_report(*out, arguments, *diff, spool);
    if (!written || !out->commit()) {
        print_audit_error(spool.good() ? out->failure() : temporary_failed_message());
        return audit_cannot_write;
    }
    return diff->counts().total() > 0 ? audit_found : audit_same;
}
