// One difference between two documents, as the diff reports it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

enum class ChangeKind : std::uint8_t { added, removed, changed, renumbered };

inline const char* change_kind_name(ChangeKind kind) {
    switch (kind) {
    case ChangeKind::added: return "added";
    case ChangeKind::removed: return "removed";
    case ChangeKind::changed: return "changed";
    case ChangeKind::renumbered: return "renumbered";
    }
    return "";
}

// A member's value in one document. A getter's text, a location, a rotation
// or an ordinal comes with the result of the call that fetched it.
struct Value {
    enum class Type : std::uint8_t { null, integer, text, xy };
    Type type = Type::null;
    std::int64_t integer = 0;
    std::string text;
    std::pair<std::int32_t, std::int32_t> xy{0, 0};
    std::optional<std::int32_t> hr;

    // The same value, whatever the results that came with it.
    bool same_value(const Value& other) const {
        return type == other.type && integer == other.integer && text == other.text && xy == other.xy;
    }
    bool operator==(const Value& other) const { return same_value(other) && hr == other.hr; }
    bool operator!=(const Value& other) const { return !(*this == other); }
};

struct Change {
    ChangeKind kind = ChangeKind::changed;
    bool breaking = false;
    // A key on the path (in the record: a pin, property, symbol or symbol
    // pin name) was null or not unique, and matched by its occurrence.
    bool ambiguous = false;
    // The record the change is in, by name and occurrence of that name
    // (from 1); no record for a change of the document's head.
    std::optional<std::string> record;
    std::uint32_t record_occurrence = 1;
    std::string path;  // in the record, e.g. `pin "2" / xy_raw`; empty for the record itself
    Value old_value;
    Value new_value;
};

class ChangeSink {
public:
    virtual ~ChangeSink() = default;
    virtual void add(Change&& change) = 0;
};
