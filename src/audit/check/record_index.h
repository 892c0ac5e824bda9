// The names of one document's records, in document order, with what the
// rules across records need of each: no more than a few numbers a name.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

struct IndexedRecord {
    std::uint32_t position = 0;   // of the first record with the name, from 1
    std::uint32_t pin_count = 0;  // of that record, for a cell
    std::uint32_t seen = 0;       // records with the name so far
    bool placed = false;          // a part places the cell
};

class RecordIndex {
public:
    // Adds the record at `position` (from 1); gives its name's entry, whose
    // `seen` counts it.
    IndexedRecord& add(const std::string& name, std::uint32_t position, std::uint32_t pin_count);

    const IndexedRecord* find(const std::string& name) const;
    IndexedRecord* find(const std::string& name);

    // Each name once, in the order of its first record.
    const std::vector<const std::string*>& names() const { return names_; }

private:
    std::unordered_map<std::string, IndexedRecord> records_;
    std::vector<const std::string*> names_;
};
