// The names of one document's records, numbered in document order, with
// what the rules across records need of each: no more than a few numbers a
// name.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "audit/check/report.h"
#include "audit/name_table.h"

struct IndexedRecord {
    std::uint32_t position = 0;   // of the first record with the name, from 1
    std::uint32_t pin_count = 0;  // of that record, for a cell
    std::uint32_t seen = 0;       // records with the name so far
    bool placed = false;          // a part places the cell
    NameFindings findings;        // the report's, of the records with the name
};

class RecordIndex {
public:
    // `seed`: of the name table's hash.
    explicit RecordIndex(std::uint64_t seed) : names_(seed) {}

    // Adds the record at `position` (from 1); gives its name's entry, whose
    // `seen` counts it.
    IndexedRecord& add(std::string_view name, std::uint32_t position, std::uint32_t pin_count);

    const IndexedRecord* find(std::string_view name) const;
    IndexedRecord* find(std::string_view name);

    // Each name once, numbered from 0 in the order of its first record.
    std::uint32_t size() const { return static_cast<std::uint32_t>(records_.size()); }
    std::string_view name(std::uint32_t number) const { return names_.name(number); }
    const IndexedRecord& record(std::uint32_t number) const { return records_[number]; }

private:
    NameTable names_;
    std::vector<IndexedRecord> records_;  // by the name's number
};
