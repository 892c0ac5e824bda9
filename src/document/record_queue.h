// The records ended in a chunk, waiting until the reader takes them, in the
// order they ended: built whole, or their keys alone, with where each stood
// in the file. A record taken gives its memory to the record that ends in
// its place later.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "document/document.h"
#include "document/record_hash.h"

// Where a record's bytes stand in the file: its "{", the byte after its
// "}", and their digest when digests are taken.
struct RecordPlace {
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
    RecordDigest digest;
};

class RecordQueue {
public:
    // Whether a record has ended that take() has not handed over; take()
    // hands over the earliest, and taken_place() tells where it stood.
    bool record_ready() const { return taken_ < ready_; }
    void take(Cell& cell);
    void take(Part& part);
    void take(RecordKey& key);
    // The same, lending the record: it stays in the queue, valid until the
    // next record is added.
    const Cell& lend_cell();
    const Part& lend_part();
    const RecordPlace& taken_place() const { return taken_place_; }

    // Where the record that ends next is kept, of the one kind the records
    // are added as; then, once it is there, that it is added, with its place.
    Cell& next_cell();
    Part& next_part();
    RecordKey& next_key();
    void added(const RecordPlace& place);

private:
    template <class Item>
    Item& next_place(std::vector<Item>& ready);

    std::vector<Cell> cells_;
    std::vector<Part> parts_;
    std::vector<RecordKey> keys_;
    std::vector<RecordPlace> places_;
    std::size_t ready_ = 0;  // records in the lists
    std::size_t taken_ = 0;  // of them taken
    RecordPlace taken_place_;
};
