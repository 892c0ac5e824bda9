#include "audit/name_table.h"

#include <algorithm>

#define XXH_INLINE_ALL
#include <xxhash.h>

std::uint64_t NameTable::hash_of(std::string_view name) const {
    return XXH3_64bits_withSeed(name.data(), name.size(), seed_);
}

// The hash's low bits pick the first slot; its 32 low bits, kept in the
// slot, tell names apart and place the name again when the table grows.
std::size_t NameTable::slot_of(std::string_view name, std::uint64_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    const auto low = static_cast<std::uint32_t>(hash);
    std::size_t slot = low & mask;
    while (slots_[slot].number != 0 && (slots_[slot].hash != low || this->name(slots_[slot].number - 1) != name)) {
        slot = (slot + 1) & mask;
    }
    return slot;
}

std::uint32_t NameTable::add(std::string_view name) {
    const std::uint64_t hash = hash_of(name);
    const std::size_t slot = slot_of(name, hash);
    if (slots_[slot].number != 0) {
        return slots_[slot].number - 1;
    }
    const auto number = static_cast<std::uint32_t>(names_.size());
    names_.push_back(kept(name));
    slots_[slot] = Slot{static_cast<std::uint32_t>(hash), number + 1};
    // At most half full, so that a search ends soon at a free slot.
    if (2 * names_.size() > slots_.size()) {
        grow();
    }
    return number;
}

std::string_view NameTable::kept(std::string_view name) {
    if (name.size() > static_cast<std::size_t>(end_ - free_)) {
        const std::size_t size = std::max(block_size, name.size());
        blocks_.emplace_back(new char[size]);
        free_ = blocks_.back().get();
        end_ = free_ + size;
    }
    const std::string_view copy(free_, name.size());
    free_ = std::copy(name.begin(), name.end(), free_);
    return copy;
}

std::optional<std::uint32_t> NameTable::find(std::string_view name) const {
    const std::size_t slot = slot_of(name, hash_of(name));
    return slots_[slot].number != 0 ? std::optional<std::uint32_t>(slots_[slot].number - 1) : std::nullopt;
}

void NameTable::grow() {
    std::vector<Slot> old(2 * slots_.size());
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& taken : old) {
        if (taken.number == 0) {
            continue;
        }
        // The names are unique: the first free slot from the hash is the place.
        std::size_t slot = taken.hash & mask;
        while (slots_[slot].number != 0) {
            slot = (slot + 1) & mask;
        }
        slots_[slot] = taken;
    }
}
