// A complib-dump document as typed values: its head, one record at a time,
// and its end. Plain C++ with no system calls.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

enum class DocumentMode { cell, parts };

// A getter member, {"hr": <result>, "value": <text>}: the value is absent
// exactly when the result is negative.
struct Getter {
    std::int32_t hr = 0;
    std::optional<std::string> value;  // UTF-8
};

struct CellPin {
    std::int32_t id = 0;
    Getter name;
    Getter padstack;
    std::int32_t location_hr = 0;
    std::int32_t rotation_hr = 0;
    std::int32_t rotation_raw = 0;
    std::optional<std::pair<std::int32_t, std::int32_t>> xy_raw;  // null in the document
};

struct Cell {
    std::int32_t id = 0;
    std::string name;
    Getter description;
    std::vector<CellPin> pins;
};

struct Property {
    std::int32_t property_id = 0;
    std::int32_t registry_id = 0;
    std::int32_t value_id = 0;
    Getter name;
    Getter text;
};

struct SymbolPin {
    std::int32_t id = 0;
    Getter name;
    std::int32_t ordinal_hr = 0;
    std::int32_t ordinal = 0;
};

struct Symbol {
    std::int32_t id = 0;
    Getter name;
    std::vector<SymbolPin> pins;
};

struct Part {
    std::int32_t id = 0;
    std::string name;
    Getter part_name;
    Getter part_label;
    Getter top_cell_name;
    Getter bottom_cell_name;
    std::vector<Property> properties;
    std::vector<Symbol> symbols;
};

// A record is handed from the reader's queue to its caller by a swap, twice
// a record: member by member, a swap moves no text, where std::swap's three
// moves move each text three times.
inline void swap(Getter& a, Getter& b) noexcept {
    std::swap(a.hr, b.hr);
    a.value.swap(b.value);
}

inline void swap(Cell& a, Cell& b) noexcept {
    std::swap(a.id, b.id);
    a.name.swap(b.name);
    swap(a.description, b.description);
    a.pins.swap(b.pins);
}

inline void swap(Part& a, Part& b) noexcept {
    std::swap(a.id, b.id);
    a.name.swap(b.name);
    swap(a.part_name, b.part_name);
    swap(a.part_label, b.part_label);
    swap(a.top_cell_name, b.top_cell_name);
    swap(a.bottom_cell_name, b.bottom_cell_name);
    a.properties.swap(b.properties);
    a.symbols.swap(b.symbols);
}

// What a record is known by, for a caller that needs no more of it.
struct RecordKey {
    std::int32_t id = 0;
    std::string name;
};

// Whether a reader digests each record's bytes as it reads them.
enum class RecordDigests : bool { skipped, taken };

struct DocumentHead {
    DocumentMode mode = DocumentMode::cell;
    // Cell documents only.
    std::int32_t base_unit_hr = 0;
    std::int32_t base_unit_code = 0;
};

// A file that is not a whole complib-dump document (of the mode asked for).
// what() is the one line a command prints, "<file>: <reason> at byte <N>",
// followed by ": <consequence>" when there is one, e.g.
// "old.json: document cut short at byte 1234: the dump did not complete".
// The offset is the byte's position in the file; in a stream that cannot
// tell its position (a pipe), it counts from where the reader started.
class DocumentError : public std::runtime_error {
public:
    DocumentError(const std::string& file, std::uint64_t offset, const std::string& reason,
                  const std::string& consequence = std::string());
    std::uint64_t offset() const noexcept { return offset_; }

private:
    std::uint64_t offset_;
};
