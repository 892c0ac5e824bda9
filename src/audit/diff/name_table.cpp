/*
 * Gives distinct names dense numbers in order of arrival and finds them again by hash. The names
 * lie end to end in text_, bounded by starts_, and a slot holds a number plus one, with 0 for
 * free.
 */
#include "audit/diff/name_table.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

std::size_t NameTable::slot_of(std::string_view name) const {
    // Works as a modulo only while the slot count is a power of two, which doubling preserves.
    const std::size_t mask = slots_.size() - 1;
    std::size_t slot = static_cast<std::size_t>(XXH3_64bits(name.data(), name.size())) & mask;
    while (slots_[slot] != 0 && this->name(slots_[slot] - 1) != name) {
        slot = (slot + 1) & mask;
    }
    return slot;
}

std::uint32_t NameTable::add(std::string_view name) {
    std::size_t slot = slot_of(name);
    if (slots_[slot] != 0) {
        return slots_[slot] - 1;
    }
    const auto number = static_cast<std::uint32_t>(starts_.size() - 1);
    text_.append(name.data(), name.size());
    starts_.push_back(static_cast<std::uint32_t>(text_.size()));
    slots_[slot] = number + 1;
    // At most half full, so that a search ends soon at a free slot.
    if (2 * starts_.size() > slots_.size()) {
        // With 16 slots, the eighth name makes starts_ 9 long, and 18 > 16 doubles the table.
        grow();
    }
    return number;
}

std::optional<std::uint32_t> NameTable::find(std::string_view name) const {
    const std::size_t slot = slot_of(name);
    return slots_[slot] != 0 ? std::optional<std::uint32_t>(slots_[slot] - 1) : std::nullopt;
}

// Only slots move; numbers already given out stay valid.
void NameTable::grow() {
    slots_.assign(2 * slots_.size(), 0);
    for (std::uint32_t number = 0; number + 1 < starts_.size(); ++number) {
        slots_[slot_of(name(number))] = number + 1;
    }
}
