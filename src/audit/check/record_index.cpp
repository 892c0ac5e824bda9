#include "audit/check/record_index.h"

IndexedRecord& RecordIndex::add(const std::string& name, std::uint32_t position, std::uint32_t pin_count) {
    const auto [where, added] = records_.try_emplace(name);
    IndexedRecord& record = where->second;
    if (added) {
        names_.push_back(&where->first);
        record.position = position;
        record.pin_count = pin_count;
    }
    ++record.seen;
    return record;
}

const IndexedRecord* RecordIndex::find(const std::string& name) const {
    const auto where = records_.find(name);
    return where == records_.end() ? nullptr : &where->second;
}

IndexedRecord* RecordIndex::find(const std::string& name) {
    const auto where = records_.find(name);
    return where == records_.end() ? nullptr : &where->second;
}
