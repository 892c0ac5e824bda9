/*
 * Reduces a cell or a part to a 128-bit digest of its members, so that two records can be compared
 * without keeping either. A Digester serializes the members in a fixed order into one buffer, and
 * digest() hashes that buffer with XXH3. Digests are comparable only between records laid out by
 * the same overload in the same order.
 */
#include "audit/diff/record_digest.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

#include <string>

namespace {

// Lays the members out in a buffer hashed in one call, so that no two
// different records lay out the same bytes: every text with its length,
// every absent value marked.
class Digester {
public:
    Digester() { bytes_.reserve(4096); }
    Digester(const Digester&) = delete;
    Digester& operator=(const Digester&) = delete;

    // Byte by byte: under Wine, appending four bytes is a call of the C
    // runtime's memcpy.
    void add(std::int32_t number) {
        // Unsigned, so the shifts work on the plain bit pattern, lowest byte first: 0x01020304 is
        // laid out as 04 03 02 01 on any machine.
        const auto value = static_cast<std::uint32_t>(number);
        for (int shift = 0; shift < 32; shift += 8) {
            bytes_.push_back(static_cast<char>(value >> shift));
        }
    }
    void add(const std::string& text) {
        // The length keeps neighbours apart: "ab" then "c" and "a" then "bc" would otherwise lay
        // out the same letters.
        add(static_cast<std::int32_t>(text.size()));
        bytes_ += text;
    }
    void add(const Getter& getter) {
        add(getter.hr);
        // The mark tells an absent value from an empty one, and hr goes in either way, so a getter
        // that only fails differently changes the digest too.
        add(getter.value ? 1 : 0);
        if (getter.value) {
            add(*getter.value);
        }
    }
    void add(const std::optional<std::pair<std::int32_t, std::int32_t>>& xy) {
        add(xy ? 1 : 0);
        if (xy) {
            add(xy->first);
            add(xy->second);
        }
    }
    // Goes before a list's items, so that the end of the list cannot be confused with the members
    // after it.
    void count(std::size_t items) { add(static_cast<std::int32_t>(items)); }

    RecordDigest digest() const {
        const XXH128_hash_t hash = XXH3_128bits(bytes_.data(), bytes_.size());
        return RecordDigest{hash.low64, hash.high64};
    }

private:
    std::string bytes_;
};

}  // namespace

// A member of a cell or pin that is not added here leaves the digest as it is, and a change of it
// alone would go unnoticed. Pins go in as they stand, so reordering differing pins also changes
// the digest.
RecordDigest record_digest(const Cell& cell) {
    Digester digester;
    digester.add(cell.id);
    digester.add(cell.name);
    digester.add(cell.description);
    digester.count(cell.pins.size());
    for (const CellPin& pin : cell.pins) {
        digester.add(pin.id);
        digester.add(pin.name);
        digester.add(pin.padstack);
        digester.add(pin.location_hr);
        digester.add(pin.rotation_hr);
        digester.add(pin.rotation_raw);
        digester.add(pin.xy_raw);
    }
    return digester.digest();
}

RecordDigest record_digest(const Part& part) {
    Digester digester;
    digester.add(part.id);
    digester.add(part.name);
    digester.add(part.part_name);
    digester.add(part.part_label);
    digester.add(part.top_cell_name);
    digester.add(part.bottom_cell_name);
    digester.count(part.properties.size());
    for (const Property& property : part.properties) {
        digester.add(property.property_id);
        digester.add(property.registry_id);
        digester.add(property.value_id);
        digester.add(property.name);
        digester.add(property.text);
    }
    digester.count(part.symbols.size());
    for (const Symbol& symbol : part.symbols) {
        digester.add(symbol.id);
        digester.add(symbol.name);
        // Counted per symbol: without it, a pin could pass from the end of one symbol's list to
        // what follows without a trace in the layout.
        digester.count(symbol.pins.size());
        for (const SymbolPin& pin : symbol.pins) {
            digester.add(pin.id);
            digester.add(pin.name);
            digester.add(pin.ordinal_hr);
            digester.add(pin.ordinal);
        }
    }
    return digester.digest();
}
