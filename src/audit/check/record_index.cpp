/*
 * Keeps one entry per distinct name in a vector indexed by the number the name table gives that
 * name.
 */
#include "audit/check/record_index.h"

IndexedRecord& RecordIndex::add(std::string_view name, std::uint32_t position, std::uint32_t pin_count) {
    const std::uint32_t number = names_.add(name);
    // A number equal to the size marks a new name; a repeat keeps the first record's position and
    // pin count.
    if (number == records_.size()) {
        records_.push_back(IndexedRecord{position, pin_count, 0, false, {}});
    }
    IndexedRecord& record = records_[number];
    ++record.seen;
    return record;
}

const IndexedRecord* RecordIndex::find(std::string_view name) const {
    const std::optional<std::uint32_t> number = names_.find(name);
    return number ? &records_[*number] : nullptr;
}

IndexedRecord* RecordIndex::find(std::string_view name) {
    const std::optional<std::uint32_t> number = names_.find(name);
    return number ? &records_[*number] : nullptr;
}
