// What a database file says: the results and payloads every getter answers
// with, either written out per id or generated from the id.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "methods.h"

// Ids first..last, both included; empty when last < first.
struct IdRange {
    int first;
    int last;

    // Up to 2^32, more than a 32-bit size_t holds.
    std::int64_t size() const {
        return last < first ? 0 : std::int64_t{last} - first + 1;
    }
};

struct IdRanges {
    const IdRange* data = nullptr;
    std::size_t size = 0;
};

// Room for one generated answer, valid until the next lookup.
struct Scratch {
    char text[32];
    IdRange run;
};

struct TextReply {
    long result = -1;
    bool has_text = false;
    std::string_view text;
};

struct ListReply {
    long result = 0;
    int count = 0;
    bool has_list = false;
    IdRanges items;
};

struct IntReply {
    long result = -1;
    std::optional<int> value;
};

struct PairReply {
    long result = -1;
    bool has_pair = false;
    int x = 0;
    int y = 0;
};

struct PropertyReply {
    long result = -1;
    std::optional<int> registry_id;
    std::optional<int> value_id;
};

// generate cells <cells> <pins_per_cell>
struct GeneratedCells {
    int cells;
    int pins_per_cell;
};

// generate parts <parts> <properties_per_part> <symbols_per_part> <pins_per_symbol>
struct GeneratedParts {
    int parts;
    int properties_per_part;
    int symbols_per_part;
    int pins_per_symbol;
};

struct StoredText {
    long result;
    std::optional<std::string> text;
};

struct StoredList {
    long result;
    int count;
    std::optional<std::vector<IdRange>> items;
};

struct Database {
    long loader_result = 0;
    long enumerator_result = 0;
    bool enumerator_null = false;
    std::unordered_map<unsigned long, long> next_results;  // by 1-based call number
    long base_unit_result = 0;
    std::optional<int> base_unit = 1;
    std::vector<IdRange> records;  // the enumeration order
    std::optional<GeneratedCells> generated_cells;
    std::optional<GeneratedParts> generated_parts;

    // Per-id lines, by key(method, id).
    std::unordered_map<std::uint64_t, StoredText> texts;
    std::unordered_map<std::uint64_t, StoredList> lists;
    std::unordered_map<std::uint64_t, IntReply> integers;
    std::unordered_map<std::uint64_t, PairReply> pairs;
    std::unordered_map<std::uint64_t, PropertyReply> properties;

    static std::uint64_t key(Method method, int id) {
        const std::uint64_t method_bits = static_cast<std::uint8_t>(method);
        return method_bits << 32 | static_cast<std::uint32_t>(id);
    }

    // Explicit lines first, then the generators, then the defaults.
    TextReply text(Method method, int id, Scratch& scratch) const;
    ListReply list(Method method, int id, Scratch& scratch) const;
    IntReply integer(Method method, int id) const;
    PairReply pair(Method method, int id) const;
    PropertyReply property(int id) const;
};
