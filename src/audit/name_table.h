// The names of a document's records, each once, numbered from 0 in the
// order they came: their bytes back to back, and an open-addressing table
// of their numbers with their hashes, so that a search reads the text of no
// name but the one it finds. A name costs a few bytes beyond its text. The
// hash is seeded: with a seed no document knows, no document can hold names
// made to share their slots and turn each search into a walk of the table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class NameTable {
public:
    explicit NameTable(std::uint64_t seed) : seed_(seed), starts_{0}, slots_(16) {}

    // The number of `name`, which it is given when it is new.
    std::uint32_t add(std::string_view name);
    std::optional<std::uint32_t> find(std::string_view name) const;
    std::string_view name(std::uint32_t number) const {
        return std::string_view(text_).substr(starts_[number], starts_[number + 1] - starts_[number]);
    }
    // The slot that holds `name`, or where it would go: where the seed put it.
    std::size_t place(std::string_view name) const { return slot_of(name, hash_of(name)); }

private:
    struct Slot {
        std::uint32_t hash = 0;    // the name's hash's 32 low bits
        std::uint32_t number = 0;  // the name's number + 1, 0 for a free slot
    };

    std::uint64_t hash_of(std::string_view name) const;
    // The slot that holds `name`, or the free slot where it would go.
    std::size_t slot_of(std::string_view name, std::uint64_t hash) const;
    void grow();

    std::uint64_t seed_;
    std::string text_;
    std::vector<std::uint32_t> starts_;  // of each name in text_, and the end of the last
    std::vector<Slot> slots_;
};
