/*
 * Compares two documents record by record, entirely within the DocumentDiff constructor. The heads
 * are read and checked first, then run() indexes OLD and streams NEW against that index, matching
 * the k-th record of a name in NEW with the k-th in OLD. Changes go through a CountingSink, so
 * counts_ is current as soon as a comparison returns, and the outcome shown to the pair sink is
 * worked out from it. Name numbers from names_ index entries_, which ties the name table, the
 * per-name state and the OLD records together.
 */
#include "audit/diff/document_diff.h"

#include <memory>

#include "audit/diff/compare_records.h"
#include "document/reader.h"

namespace {

// The last parameter is never read; its type alone picks the overload, which lets run() stay one
// template for cells and parts.
Cell read_record_at(std::FILE* file, const std::string& name, std::uint64_t offset, const Cell*) {
    return read_cell_at(file, name, offset);
}

Part read_record_at(std::FILE* file, const std::string& name, std::uint64_t offset, const Part*) {
    return read_part_at(file, name, offset);
}

void compare_records(const Cell& old_cell, const Cell& new_cell, std::uint32_t occurrence, ChangeSink& sink) {
    compare_cells(old_cell, new_cell, occurrence, sink);
}

void compare_records(const Part& old_part, const Part& new_part, std::uint32_t occurrence, ChangeSink& sink) {
    compare_parts(old_part, new_part, occurrence, sink);
}

// Counts each change on its way to the sink.
class CountingSink : public ChangeSink {
public:
    CountingSink(ChangeSink& sink, DiffCounts& counts) : sink_(sink), counts_(counts) {}
    void add(Change&& change) override {
        // Counted first, because the change is moved from on the next line.
        counts_.count(change);
        sink_.add(std::move(change));
    }

private:
    ChangeSink& sink_;
    DiffCounts& counts_;
};

}  // namespace

DocumentDiff::DocumentDiff(const OldSource& old_source, const std::string& old_name, std::FILE* new_file,
                           const std::string& new_name, NewInput new_input, ChangeSink& sink,
                           std::uint64_t name_seed, std::optional<DocumentMode> needed_mode,
                           RecordPairSink* pairs)
    : sink_(sink), pairs_(pairs), names_(name_seed) {
    std::FILE* const old_file = old_source.again;
    // Held by pointer so that run() can free it once OLD is indexed.
    auto old_reader =
        std::make_unique<DocumentReader>(old_source.file, old_name, RecordDigests::taken, old_source.copy);
    DocumentReader new_reader(new_file, new_name, RecordDigests::taken);
    const DocumentHead old_head = old_reader->head();
    // Checked before NEW's head is read, so a refusal for OLD's mode comes ahead of any error in
    // NEW.
    if (needed_mode && old_head.mode != *needed_mode) {
        throw ModeRefused{old_head.mode};
    }
    const DocumentHead new_head = new_reader.head();
    mode_ = old_head.mode;
    if (new_head.mode != mode_) {
        // The reader refuses a record of another mode than its document's:
        // NEW's first record, read as one of OLD's mode, says what is wrong.
        if (mode_ == DocumentMode::cell) {
            Cell cell;
            new_reader.next(cell);
        } else {
            Part part;
            new_reader.next(part);
        }
        // Reached when reading that record raised nothing.
        throw DocumentError(new_name, 0, "not a document of the mode of " + old_name);
    }
    // Shown in both modes and before the first compared(), while differences of the heads are
    // reported as changes for cell documents only.
    if (pairs_) {
        pairs_->heads(old_head, new_head);
    }
    if (mode_ == DocumentMode::cell) {
        CountingSink counting(sink_, counts_);
        compare_heads(old_head, new_head, counting);
        run<Cell>(old_file, old_name, old_reader, new_reader, new_input);
    } else {
        run<Part>(old_file, old_name, old_reader, new_reader, new_input);
    }
}

// An unknown name is not ambiguous. The counts are final only once the constructor is done: during
// run() a later record of NEW can still turn the answer to true.
bool DocumentDiff::record_ambiguous(const std::string& name) const {
    const std::optional<std::uint32_t> number = names_.find(name);
    return number && (entries_[*number].in_old > 1 || entries_[*number].in_new > 1);
}

std::uint32_t DocumentDiff::number_of(const std::string& name) {
    const std::uint32_t number = names_.add(name);
    // Numbers are handed out densely from 0, so a new name's number equals the size of entries_
    // and one new entry is enough. This holds as long as names enter names_ only through here.
    if (number == entries_.size()) {
        entries_.emplace_back();
    }
    return number;
}

// The OLD records of a name form a linked queue: next_match is its front, next_of_name the link,
// last_old the tail. A NEW record takes the front one, or is an addition when none is left. With
// OLD A, B, A and NEW A, A, C, the first A takes record 0 and the second record 2, C is added, and
// B is reported removed at the end.
template <typename Record>
void DocumentDiff::run(std::FILE* old_file, const std::string& old_name,
                       std::unique_ptr<DocumentReader>& old_reader, DocumentReader& new_reader,
                       NewInput new_input) {
    RecordKey key;
    while (old_reader->next(key)) {
        const auto at = static_cast<std::uint32_t>(old_records_.size());
        const std::uint32_t name = number_of(key.name);
        NameEntry& entry = entries_[name];
        // The occurrence is the count after this record, so it starts at 1; the link is set when
        // the next record of the name arrives.
        old_records_.push_back(
            OldRecord{old_reader->record_begin(), old_reader->record_digest(), name, none, ++entry.in_old, key.id});
        if (entry.last_old == none) {
            entry.next_match = at;
        } else {
            old_records_[entry.last_old].next_of_name = at;
        }
        entry.last_old = at;
    }
    // OLD's reading in order is over; from here its records are read through old_file at their
    // offsets.
    old_reader.reset();
    old_matched_.assign(old_records_.size(), false);
    CountingSink counting(sink_, counts_);
    // A NEW that can be read again is read for its keys, and a record of it
    // whole only where it differs; a stream is read whole.
    Record record;
    // Either way `key` is filled on success, but `record` is current only for a stream.
    const auto next_new = [&] {
        if (new_input == NewInput::seekable) {
            return new_reader.next(key);
        }
        if (!new_reader.next(record)) {
            return false;
        }
        key.id = record.id;
        key.name = record.name;
        return true;
    };
    // NEW's records mostly stand in OLD's order: the name of the OLD record
    // after the one matched last is tried first, in memory next to the last
    // name read, before a search of the name table far from it.
    std::uint32_t guess = old_records_.empty() ? none : old_records_.front().name;
    while (next_new()) {
        const bool guessed = guess != none && names_.name(guess) == key.name;
        NameEntry& entry = entries_[guessed ? guess : number_of(key.name)];
        const std::uint32_t occurrence = ++entry.in_new;
        // Leaves `guess` as it was, so after records inserted into NEW the next expected OLD name
        // is still tried first.
        if (entry.next_match == none) {
            counting.add(record_added(key.name, occurrence, key.id));
            continue;
        }
        const std::uint32_t matched = entry.next_match;
        guess = matched + 1 < old_records_.size() ? old_records_[matched + 1].name : none;
        const OldRecord& old = old_records_[matched];
        // Advancing by one for a match keeps the pairing by occurrence: the matched OLD record has
        // the same occurrence as this one.
        entry.next_match = old.next_of_name;
        old_matched_[matched] = true;
        // Equal digests settle the pair as unchanged, with neither record read again nor shown to
        // `pairs_`.
        if (old.digest != new_reader.record_digest()) {
            if (new_input == NewInput::seekable) {
                new_reader.last_record(record);
            }
            const Record old_record = read_record_at(old_file, old_name, old.offset, &record);
            // The totals run over the whole diff, so this pair's share is the difference. If the
            // total goes from 10 to 12 and renumbered from 3 to 5, both grew by 2 and the pair was
            // only renumbered.
            const DiffCounts before = counts_;
            compare_records(old_record, record, occurrence, counting);
            if (pairs_) {
                const std::uint64_t renumbered = counts_.renumbered - before.renumbered;
                pairs_->compared(old_record, record, occurrence,
                                 {counts_.breaking > before.breaking, counts_.total() - before.total() == renumbered});
            }
        }
    }
    // Removals come last, in OLD's order: until NEW is read to its end, any unmatched record might
    // still find its match.
    for (std::size_t at = 0; at < old_records_.size(); ++at) {
        if (!old_matched_[at]) {
            const OldRecord& old = old_records_[at];
            counting.add(record_removed(std::string(names_.name(old.name)), old.occurrence, old.id));
        }
    }
}
