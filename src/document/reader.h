// Reads a complib-dump document from a stream, one record at a time: it
// never holds more of the document than one 64 KiB chunk of the file and
// the records that end in it. Every problem with the file is a DocumentError
// naming it and the byte offset N where the problem shows (offsets are
// positions in the file; in a pipe, they count from where the reader
// started):
// - a file that ends before the document does ("document cut short ...:
//   the dump did not complete"): the file's size;
// - "count" not the number of records (also "cut short"): the byte after
//   its number; no "count": the document's closing "}";
// - not JSON, not UTF-8: the byte where the parser stopped (the first of
//   a sequence that is not UTF-8);
// - a member that is not the one the dump writes there, or of the wrong
//   type: where its key or value ends (a string's closing quote, the byte
//   after a number), the first byte of true, false or null, or the "{" or
//   "[" of an object or array where it does not belong; a key longer than
//   any the dump writes: its opening quote. A message shows a member's key
//   as a JSON string;
// - a member missing at an object's end: that object's "}";
// - more than the dump writes, a text longer than 1 MiB ("a text longer
//   than 1048576 bytes") or an array of more than 100000 elements: where
//   the parser stopped;
// - data after the document's line end (CR LF, or LF): its first byte;
// - the other mode: the opening quote of the "mode" value.
// Whitespace between tokens is JSON's and is accepted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "document/chunk_feeder.h"
#include "document/document.h"
#include "document/record_hash.h"

class DocumentReader {
public:
    // Reads `file` (opened for binary reading by the caller, left open)
    // from where it stands; `name` is the file's name in messages. With
    // digests taken, each record's bytes are hashed as they are read; with
    // a copy, every byte read goes to it too.
    DocumentReader(std::FILE* file, std::string name, RecordDigests digests = RecordDigests::skipped,
                   ReadCopy* copy = nullptr);
    ~DocumentReader();
    DocumentReader(const DocumentReader&) = delete;
    DocumentReader& operator=(const DocumentReader&) = delete;

    // The head, up to and including the records array's opening bracket.
    // Raises DocumentError for a file that is not a complib-dump document.
    const DocumentHead& head();

    // The next record, or false after the last, once "count" has been read,
    // checked against the records handed out, and nothing follows the
    // document but its line end. A document that ends before that is "cut
    // short". The record's mode must be the head's: next(Cell&) on a parts
    // document raises DocumentError.
    bool next(Cell& cell);
    bool next(Part& part);
    // The same, in either mode, with only the record's key kept: every
    // member is checked, and none is stored.
    bool next(RecordKey& key);
    // The same as next(Cell&) and next(Part&), lending the record instead of
    // handing it over (a caller that keeps none of it saves a swap of its
    // texts): it stays the reader's, valid until the reader's next call;
    // null after the last.
    const Cell* next_cell();
    const Part* next_part();

    // The record next() handed out last, whole, read again from the file,
    // which must be seekable; the reader then goes on where it stood.
    void last_record(Cell& cell);
    void last_record(Part& part);

    // The byte offset, in the file, of the first byte of the record that
    // next() handed out last (its "{"), and of the byte after its "}".
    std::uint64_t record_begin() const;
    std::uint64_t record_end() const;
    // The digest of the bytes from record_begin() to record_end(), with
    // digests taken.
    RecordDigest record_digest() const;

    // After head(): raises the DocumentError of a document of the other mode
    // than the one a caller needs, at its "mode" value, with `consequence`.
    [[noreturn]] void refuse_mode(const std::string& consequence) const;

    // After next() returned false: the document's "count".
    std::uint32_t count() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Reads the one record whose "{" is at `offset` in `file` (a seekable file of
// a document that a DocumentReader has read whole before), e.g. to compare
// it in detail after an index of digests said it differs.
Cell read_cell_at(std::FILE* file, const std::string& name, std::uint64_t offset);
Part read_part_at(std::FILE* file, const std::string& name, std::uint64_t offset);
