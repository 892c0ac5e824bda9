/*
 * Computes the answers for generated ids by arithmetic, so that no rows are stored for them. A
 * lookup derives the totals with counts, checks the id against 1..total with numbered and builds
 * the reply; nullopt tells Database to use its default. Ids of pins, properties and symbols run on
 * across their owners, which is what run and the modulo formulas rely on. Text and list replies
 * may point into the caller's Scratch, which the next lookup can overwrite.
 */
#include "generated.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace {

// Whether id is one of 1..count.
bool numbered(int id, std::int64_t count) {
    // A count of 0 refuses every id, which is how an absent generate line is handled.
    return id >= 1 && id <= count;
}

// The i-th run of `length` consecutive ids, counting both from 1.
IdRange run(int i, int length) {
    // For i = 3 and length = 4 the run is 9..12. With length 0 it is 1..0, an empty range, so the
    // owner still gets a list, with no ids in it.
    const std::int64_t first = std::int64_t{i - 1} * length + 1;
    return {static_cast<int>(first), static_cast<int>(first + length - 1)};
}

// The prefix's length is known here, so the compiler copies it inline.
template <std::size_t size>
TextReply named(Scratch& scratch, const char (&prefix)[size], int number) {
    constexpr std::size_t prefix_length = size - 1;
    std::memcpy(scratch.text, prefix, prefix_length);
    // The longest prefix has 6 characters and an int needs at most 11, so 32 are enough. No
    // terminator is written; the view's length marks the end.
    char* const end =
        std::to_chars(scratch.text + prefix_length, std::end(scratch.text), number).ptr;
    return {0, true, std::string_view(scratch.text, static_cast<std::size_t>(end - scratch.text))};
}

ListReply listed(Scratch& scratch, IdRange ids) {
    // The reply holds just a pointer to its ranges, so the range has to live in the Scratch and
    // not in this function's parameter.
    scratch.run = ids;
    return {0, static_cast<int>(ids.size()), true, {&scratch.run, 1}};
}

struct CellCounts {
    std::int64_t cells = 0;
    std::int64_t pins = 0;
};

CellCounts counts(const std::optional<GeneratedCells>& generated) {
    if (!generated) {
        return {};
    }
    return {generated->cells, std::int64_t{generated->cells} * generated->pins_per_cell};
}

struct PartCounts {
    std::int64_t parts = 0;
    std::int64_t properties = 0;
    std::int64_t registries = 0;
    std::int64_t symbols = 0;
    std::int64_t symbol_pins = 0;
};

PartCounts counts(const std::optional<GeneratedParts>& generated) {
    // Without parts there are no property names either.
    if (!generated || generated->parts == 0) {
        return {};
    }
    const std::int64_t parts = generated->parts;
    const std::int64_t symbols = parts * generated->symbols_per_part;
    // Registries are not multiplied by the parts, because all parts share one set of property
    // names: 3 parts with 4 properties make 12 properties but 4 registries.
    return {parts, parts * generated->properties_per_part, generated->properties_per_part,
            symbols, symbols * generated->pins_per_symbol};
}

}  // namespace

std::optional<TextReply> generated_text(const Database& database, Method method, int id,
                                        Scratch& scratch) {
    const CellCounts cells = counts(database.generated_cells);
    const PartCounts parts = counts(database.generated_parts);
    switch (method) {
    case Method::GetName:
        if (numbered(id, cells.cells)) return named(scratch, "C", id);
        break;
    case Method::GetDescription:
        if (numbered(id, cells.cells)) return named(scratch, "cell ", id);
        break;
    case Method::GetPinName:
        if (numbered(id, cells.pins)) return named(scratch, "P", id);
        break;
    case Method::GetPinPadstackName:
        // The names cycle through PAD0 to PAD3, so pins share padstacks: pins 1 and 5 both get
        // PAD1.
        if (numbered(id, cells.pins)) return named(scratch, "PAD", id % 4);
        break;
    case Method::GetPartNumber:
        if (numbered(id, parts.parts)) return named(scratch, "PN", id);
        break;
    case Method::GetPartName:
        if (numbered(id, parts.parts)) return named(scratch, "part ", id);
        break;
    case Method::GetPartLabel:
        if (numbered(id, parts.parts)) return named(scratch, "U", id);
        break;
    case Method::GetTopCellName:
        // Has the form of the generated cell names, so part 7 refers to the cell named C7.
        if (numbered(id, parts.parts)) return named(scratch, "C", id);
        break;
    case Method::GetBottomCellName:
        // An empty text is still a text, unlike the nullopt below. It views a literal and leaves
        // the Scratch alone.
        if (numbered(id, parts.parts)) return TextReply{0, true, ""};
        break;
    case Method::GetPrpName:
        if (numbered(id, parts.registries)) return named(scratch, "prop", id);
        break;
    case Method::GetValueText:
        if (numbered(id, parts.properties)) return named(scratch, "value ", id);
        break;
    case Method::GetSymDfnName:
        if (numbered(id, parts.symbols)) return named(scratch, "SYM", id);
        break;
    case Method::GetSymPinName:
        if (numbered(id, parts.symbol_pins)) return named(scratch, "SP", id);
        break;
    default:
        break;
    }
    return std::nullopt;
}

std::optional<ListReply> generated_list(const Database& database, Method method, int id,
                                        Scratch& scratch) {
    if (method == Method::GetPins && numbered(id, counts(database.generated_cells).cells)) {
        // The optional can be dereferenced because numbered accepts no id when the generator is
        // absent.
        return listed(scratch, run(id, database.generated_cells->pins_per_cell));
    }
    const PartCounts parts = counts(database.generated_parts);
    if (method == Method::GetPartProperties && numbered(id, parts.parts)) {
        return listed(scratch, run(id, database.generated_parts->properties_per_part));
    }
    if (method == Method::GetSymDfnList && numbered(id, parts.parts)) {
        return listed(scratch, run(id, database.generated_parts->symbols_per_part));
    }
    // The id is a symbol's here, while the two lists above take a part's.
    if (method == Method::GetSymPinList && numbered(id, parts.symbols)) {
        return listed(scratch, run(id, database.generated_parts->pins_per_symbol));
    }
    return std::nullopt;
}

std::optional<IntReply> generated_integer(const Database& database, Method method, int id) {
    if (method == Method::GetPinRotation && numbered(id, counts(database.generated_cells).pins)) {
        // Evaluated from left to right: pin 5 gives 5 % 4 = 1, then 1 * 90 = 90.
        return IntReply{0, id % 4 * 90};
    }
    if (method == Method::GetSymPinOrdinal &&
        numbered(id, counts(database.generated_parts).symbol_pins)) {
        // Ordinals restart at 1 for each symbol: with 4 pins per symbol, pin 5 gives 4 % 4 + 1 =
        // 1. The divisor is not zero, since zero pins per symbol would leave no valid id.
        return IntReply{0, (id - 1) % database.generated_parts->pins_per_symbol + 1};
    }
    return std::nullopt;
}

std::optional<PairReply> generated_pair(const Database& database, Method method, int id) {
    if (method == Method::GetPinLocation && numbered(id, counts(database.generated_cells).pins)) {
        // The reader keeps generated pin ids small enough for x to fit.
        return PairReply{0, true, id * 10, -id};
    }
    return std::nullopt;
}

std::optional<PropertyReply> generated_property(const Database& database, int id) {
    if (numbered(id, counts(database.generated_parts).properties)) {
        // The registry id repeats for each part while the value id is the property's own: with 3
        // properties per part, property 5 gets registry 4 % 3 + 1 = 2 and value 5.
        return PropertyReply{0, (id - 1) % database.generated_parts->properties_per_part + 1, id};
    }
    return std::nullopt;
}
