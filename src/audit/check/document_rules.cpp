/*
 * Takes the cell document, then the parts document, record by record: a record is entered in the
 * index of names, held against the rules, and its findings are handed to the report before the
 * next one is read. The index of cell names filled in the first pass is what joins the two, for
 * parts look up and mark cells in it. Findings about a document as a whole are added after its
 * last record.
 */
#include "audit/check/document_rules.h"

#include "audit/check/cell_rules.h"
#include "audit/check/cross_rules.h"
#include "audit/check/getter_failures.h"
#include "audit/check/part_rules.h"
#include "audit/check/record_index.h"
#include "document/json_string.h"

namespace {

// Adds the record to the index of its document's names; gives its name's entry.
IndexedRecord& index_record(RecordIndex& index, const std::string& name, std::uint32_t position,
                           std::uint32_t pin_count, Source source, Findings& found) {
    IndexedRecord& entry = index.add(name, position, pin_count);
    // The count includes this record, so the first of a name has 1 and no finding.
    if (entry.seen > 1) {
        const char* kind = source == Source::cells ? "cell " : "part ";
        found.push_back({Rule::duplicate_record_name, source, name, "",
                         kind + json_string(name) + " (record " + std::to_string(position) + ") has the name of record " +
                             std::to_string(entry.position)});
    }
    return entry;
}

void check_cells(DocumentReader& reader, RecordIndex& cells, Report& report) {
    GetterFailures failures;
    failures.note_head(reader.head());
    Findings found;
    std::uint32_t position = 0;
    while (const Cell* const lent = reader.next_cell()) {
        const Cell& cell = *lent;
        ++position;
        IndexedRecord& entry = index_record(cells, cell.name, position,
                                            static_cast<std::uint32_t>(cell.pins.size()), Source::cells, found);
        check_cell(cell, found);
        failures.note_cell(cell);
        // Comes before the findings are added: the HTML format draws a finding's pins from the
        // cell it was last given.
        report.cell_read(cell);
        report.add(found, entry.findings, entry.seen == 1);
    }
    failures.report(found);
    report.add(found);
}

void check_parts(DocumentReader& reader, RecordIndex* cells, Report& report, std::uint64_t name_seed) {
    GetterFailures failures;
    reader.head();
    RecordIndex parts(name_seed);
    Findings found;
    std::uint32_t position = 0;
    bool placements_known = true;
    while (const Part* const lent = reader.next_part()) {
        const Part& part = *lent;
        ++position;
        IndexedRecord& entry = index_record(parts, part.name, position, 0, Source::parts, found);
        check_part(part, found);
        if (cells) {
            check_part_against_cells(part, *cells, found);
            // Once false it stays false: one part with either name unknown turns off the rule on
            // unused cells for the whole run.
            placements_known = placements_known && part.top_cell_name.value && part.bottom_cell_name.value;
        }
        failures.note_part(part);
        report.add(found, entry.findings, entry.seen == 1);
    }
    failures.report(found);
    report.add(found);
    // A part whose cell names are not known may place any cell.
    if (cells && placements_known) {
        check_unused_cells(*cells, found);
        report.add(found);
    }
}

}  // namespace

void run_rules(DocumentReader* cells, DocumentReader* parts, Report& report, std::uint64_t name_seed) {
    RecordIndex cell_index(name_seed);
    if (cells) {
        check_cells(*cells, cell_index, report);
    }
    if (parts) {
        // Null, not an empty index, when there is no cell document: parts would otherwise be held
        // against a library of no cells.
        check_parts(*parts, cells ? &cell_index : nullptr, report, name_seed);
    }
}
