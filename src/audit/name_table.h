// The names of a document's records, each once, numbered from 0 in the
// order they came: their bytes back to back in blocks of a few MiB (not one
// block that grows: copied to a block twice its size, it needs three times
// the names' bytes at once, in pieces larger than a 32-bit process may have
// free), and an open-addressing table of their numbers with their hashes,
// so that a search reads the text of no name but the one it finds. A name
// costs a few bytes beyond its text. The hash is seeded: with a seed no
// document knows, no document can hold names made to share their slots and
// turn each search into a walk of the table.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

class NameTable {
public:
    explicit NameTable(std::uint64_t seed) : seed_(seed), slots_(16) {}

    // The number of `name`, which it is given when it is new.
    std::uint32_t add(std::string_view name);
    std::optional<std::uint32_t> find(std::string_view name) const;
    std::string_view name(std::uint32_t number) const { return names_[number]; }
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

    static constexpr std::size_t block_size = 4 << 20;

    // A copy of `name` in the last block, or in a new one.
    std::string_view kept(std::string_view name);

    std::uint64_t seed_;
    std::vector<std::unique_ptr<char[]>> blocks_;
    char* free_ = nullptr;  // the last block's first free byte
    char* end_ = nullptr;   // and its end
    std::vector<std::string_view> names_;  // into the blocks, by number
    std::vector<Slot> slots_;
};
