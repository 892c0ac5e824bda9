// The diff of two documents in one pass over each: OLD is read once into an
// index of its records (name, offset, the digest of its bytes), every member
// checked and none kept; NEW is read once, and each of its records whose
// digest differs from that of the OLD record of its name is compared with
// that record, both read again whole at their offsets (NEW from a stream is
// read whole as it comes). Memory: the index,
// and two records at a time.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audit/diff/change.h"
#include "audit/diff/diff_report.h"
#include "audit/name_table.h"
#include "document/document.h"
#include "document/reader.h"

// Whether NEW can be read again (a file), or only once (a stream).
enum class NewInput { seekable, streamed };

// OLD is read once from `file`, and records of it again at their offsets
// from `again`: the same file on a disk, or the copy that `copy` makes of a
// stream as it is read.
struct OldSource {
    std::FILE* file;
    std::FILE* again;
    ReadCopy* copy = nullptr;
};

// Raised by a diff that needs documents of one mode when OLD is of the
// other: nothing but OLD's head has been read.
struct ModeRefused {
    DocumentMode mode;  // OLD's
};

// Is shown the two heads, then each pair of records of one name that
// differ, once their changes are counted.
class RecordPairSink {
public:
    // What the pair's changes were.
    struct Outcome {
        bool breaking;
        bool renumbered_only;
    };
    virtual ~RecordPairSink() = default;
    virtual void heads(const DocumentHead& old_head, const DocumentHead& new_head) = 0;
    virtual void compared(const Cell& old_cell, const Cell& new_cell, std::uint32_t occurrence, Outcome outcome) = 0;
    virtual void compared(const Part& old_part, const Part& new_part, std::uint32_t occurrence, Outcome outcome) = 0;
};

class DocumentDiff {
public:
    // Both are read from where they stand. Raises DocumentError for an
    // input that is not a whole document, or a NEW of another mode than
    // OLD, and what the copy of OLD raises; ModeRefused for an OLD not of
    // `needed_mode`, when given. `name_seed` seeds the hash of the index of
    // names; `pairs`, when there is one, is shown the records that differ.
    DocumentDiff(const OldSource& old_source, const std::string& old_name, std::FILE* new_file,
                 const std::string& new_name, NewInput new_input, ChangeSink& sink, std::uint64_t name_seed,
                 std::optional<DocumentMode> needed_mode = std::nullopt, RecordPairSink* pairs = nullptr);
    DocumentDiff(const DocumentDiff&) = delete;
    DocumentDiff& operator=(const DocumentDiff&) = delete;

    DocumentMode mode() const { return mode_; }
    const DiffCounts& counts() const { return counts_; }
    // True when either document has more than one record of this name.
    bool record_ambiguous(const std::string& name) const;

private:
    static constexpr std::uint32_t none = 0xffffffff;

    // What is known of a name, by its number in names_.
    struct NameEntry {
        std::uint32_t in_old = 0;
        std::uint32_t in_new = 0;
        std::uint32_t next_match = none;  // the OLD record the next NEW record of the name is matched with
        std::uint32_t last_old = none;
    };
    struct OldRecord {
        std::uint64_t offset;
        RecordDigest digest;
        std::uint32_t name;
        std::uint32_t next_of_name;
        std::uint32_t occurrence;
        std::int32_t id;
    };

    // The name's number, with an entry for it.
    std::uint32_t number_of(const std::string& name);

    template <typename Record>
    void run(std::FILE* old_file, const std::string& old_name, std::unique_ptr<DocumentReader>& old_reader,
             DocumentReader& new_reader, NewInput new_input);

    ChangeSink& sink_;
    RecordPairSink* pairs_;
    DocumentMode mode_ = DocumentMode::cell;
    DiffCounts counts_;
    NameTable names_;
    std::vector<NameEntry> entries_;
    std::vector<OldRecord> old_records_;
    std::vector<bool> old_matched_;
};
