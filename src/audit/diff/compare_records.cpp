/*
 * Turns a pair of records into Change values: first the differences in the record's own members,
 * then those of the elements beneath it, matched by name. Member tables decide which fields are
 * compared and whether a difference is breaking. A Place carries the sink, record name and
 * occurrence through the calls, while the path string grows by one step per level. ElementDiff
 * holds back one element's changes until finish(), because how an id change is reported depends on
 * the members compared after it. Added and removed elements skip that stage and go straight to the
 * sink.
 */
#include "audit/diff/compare_records.h"

#include <string>
#include <utility>
#include <vector>

#include "audit/diff/key_matching.h"
#include "audit/element_path.h"
#include "document/members.h"

namespace {

// Leaves hr unset, which the reports take to mean that no call result belongs to this number;
// result_value() sets it.
Value integer_value(std::int64_t number) {
    Value value;
    value.type = Value::Type::integer;
    value.integer = number;
    return value;
}

Value result_value(std::int32_t number, std::int32_t hr) {
    Value value = integer_value(number);
    value.hr = hr;
    return value;
}

// A getter without text keeps the default value type, and its hr is carried along in either case.
Value getter_value(const Getter& getter) {
    Value value;
    if (getter.value) {
        value.type = Value::Type::text;
        value.text = *getter.value;
    }
    value.hr = getter.hr;
    return value;
}

Value location_value(const std::optional<std::pair<std::int32_t, std::int32_t>>& xy, std::int32_t hr) {
    Value value;
    if (xy) {
        value.type = Value::Type::xy;
        value.xy = *xy;
    }
    value.hr = hr;
    return value;
}

// The empty path stands for the record itself, so its members get no leading separator: "" and "x"
// give "x", while "a" and "x" give "a / x".
std::string joined(const std::string& path, std::string_view step) {
    return path.empty() ? std::string(step) : path + " / " + std::string(step);
}

// Where in a document the changes being compared are.
struct Place {
    // Held by reference, so the sink must outlive the Place.
    ChangeSink& sink;
    // Empty for the document's head, which belongs to no record.
    std::optional<std::string> record;
    std::uint32_t occurrence;
};

// The changes of one element's own members (not those of its elements): its
// ids are renumbered when nothing else of it changed, and changed otherwise.
class ElementDiff {
public:
    // Keeps a reference to `place`, which must therefore outlive this object; the path is its own
    // copy.
    ElementDiff(const Place& place, std::string path, bool ambiguous)
        : place_(place), path_(std::move(path)), ambiguous_(ambiguous) {}
    ElementDiff(const ElementDiff&) = delete;
    ElementDiff& operator=(const ElementDiff&) = delete;

    // Queued as not breaking and marked as an id, since members compared later may still settle
    // which kind it gets.
    void id(std::string_view name, std::int32_t old_id, std::int32_t new_id) {
        if (old_id != new_id) {
            pending_.push_back({change(name, integer_value(old_id), integer_value(new_id), false), true});
        }
    }

    void member(std::string_view name, Value old_value, Value new_value, Breaking kind) {
        if (old_value != new_value) {
            // Two conditions must hold: the table calls the member breaking, and same_value() also
            // finds the values different. This has to be worked out before the next statement
            // moves both values away.
            const bool breaking = kind == Breaking::yes && !old_value.same_value(new_value);
            pending_.push_back({change(name, std::move(old_value), std::move(new_value), breaking), false});
            content_changed_ = true;
        }
    }

    // Hands the changes to the sink, once the last member is compared.
    void finish() {
        // Every queued change starts as `changed`; an id change turns into `renumbered` only if no
        // other member differed. An id going from 4 to 7 alone is renumbered, but if a value
        // differs too, both are reported as changed. The order of the queue is kept.
        for (Pending& pending : pending_) {
            if (pending.is_id && !content_changed_) {
                pending.change.kind = ChangeKind::renumbered;
            }
            place_.sink.add(std::move(pending.change));
        }
        // The queued changes have been moved from, so they are dropped; calling finish() again
        // adds nothing.
        pending_.clear();
    }

private:
    struct Pending {
        Change change;
        bool is_id;
    };

    Change change(std::string_view name, Value old_value, Value new_value, bool breaking) const {
        Change made;
        made.kind = ChangeKind::changed;
        made.breaking = breaking;
        made.ambiguous = ambiguous_;
        made.record = place_.record;
        made.record_occurrence = place_.occurrence;
        made.path = joined(path_, name);
        made.old_value = std::move(old_value);
        made.new_value = std::move(new_value);
        return made;
    }

    const Place& place_;
    std::string path_;
    bool ambiguous_;
    // Nothing here reaches the sink without finish(): the destructor does not send it.
    std::vector<Pending> pending_;
    bool content_changed_ = false;
};

// The id is placed on the side where the element exists: new_value for an added one, old_value for
// a removed one. The other side stays at its default.
Change element_change(const Place& place, ChangeKind kind, std::string path, bool ambiguous,
                      std::int32_t id, bool breaking) {
    Change change;
    change.kind = kind;
    change.breaking = breaking;
    change.ambiguous = ambiguous;
    change.record = place.record;
    change.record_occurrence = place.occurrence;
    change.path = std::move(path);
    (kind == ChangeKind::added ? change.new_value : change.old_value) = integer_value(id);
    return change;
}

// A member's value as the diff compares it; `result`, of a value whose
// getter's result is a member of its own, is that member's row.
template <class Object>
Value member_value(const Object& object, const Member<Object>& row, const Member<Object>* result = nullptr) {
    // Without a result row, hr is 0 for a location and is not set at all for a plain number; a
    // getter brings its own.
    const std::int32_t hr = result ? object.*result->number : 0;
    switch (row.kind) {
    case MemberKind::getter: return getter_value(object.*row.getter);
    case MemberKind::xy: return location_value(object.*row.xy, hr);
    default: return result ? result_value(object.*row.number, hr) : integer_value(object.*row.number);
    }
}

// An element's own members, as its table lists them; a value whose getter's
// result is a member of its own is compared where that result stands.
template <class Object, std::size_t N>
void compare_members(ElementDiff& diff, const Member<Object> (&rows)[N], const Object& old_object,
                     const Object& new_object) {
    for (const Member<Object>& row : rows) {
        switch (row.role) {
        case Role::id: diff.id(row.key, old_object.*row.number, new_object.*row.number); break;
        case Role::value:
            diff.member(row.key, member_value(old_object, row), member_value(new_object, row), row.breaking);
            break;
        case Role::result: {
            // `value_row` is an index into this same table, so moving rows means updating it. The
            // difference is reported under the value's key and breaking rule, with the number from
            // the result row attached as hr.
            const Member<Object>& value = rows[row.value_row];
            diff.member(value.key, member_value(old_object, value, &row), member_value(new_object, value, &row),
                        value.breaking);
            break;
        }
        // Rows of other roles yield nothing here; the lists are compared by separate calls.
        default: break;
        }
    }
}

// Picks the table by the element's type and finishes at once, so an element's own changes reach
// the sink before those of the elements it holds.
template <class Object>
void compare_element(const Place& place, const std::string& path, bool ambiguous, const Object& old_object,
                     const Object& new_object) {
    ElementDiff diff(place, path, ambiguous);
    compare_members(diff, table_of<Object>(), old_object, new_object);
    diff.finish();
}

// Matches two lists of elements by name: compares each pair with `compare`
// (element path, ambiguous, old, new), and reports the rest added or removed.
// `ambiguous_above`: the element holding the lists was matched by occurrence.
template <typename Holder, typename Item, typename Compare>
void compare_lists(const Place& place, const std::string& path, bool ambiguous_above, const Member<Holder>& list,
                   const std::vector<Item>& old_items, const std::vector<Item>& new_items, Compare compare) {
    // The written return type makes this a reference to the item's own name; a deduced one would
    // copy the name at each call.
    const auto key_of = [](const Item& item) -> const std::optional<std::string>& { return item.name.value; };
    for (const Pairing& pairing : match_by_key(old_items, new_items, key_of)) {
        const std::string element_path = joined(path, element_label(element_name(list.inner), *pairing.key, pairing.ambiguous, pairing.occurrence));
        // Doubt passes downwards: if a symbol was matched by occurrence, its pins are marked
        // ambiguous too, even where their own names are unique.
        const bool ambiguous = ambiguous_above || pairing.ambiguous;
        // A pairing needs at least one index: the last branch reads old_index without testing it.
        if (pairing.old_index && pairing.new_index) {
            compare(element_path, ambiguous, old_items[*pairing.old_index], new_items[*pairing.new_index]);
        } else if (pairing.new_index) {
            // An added element is never breaking, whereas a removed one follows the rule in its
            // list's row.
            place.sink.add(element_change(place, ChangeKind::added, element_path, ambiguous,
                                          element_id(new_items[*pairing.new_index]), false));
        } else {
            place.sink.add(element_change(place, ChangeKind::removed, element_path, ambiguous,
                                          element_id(old_items[*pairing.old_index]),
                                          list.breaking == Breaking::yes));
        }
    }
}

// For elements that hold no lists of their own, so comparing their members is the whole work;
// symbols need compare_symbols() instead.
template <typename Holder, typename Item>
void compare_leaves(const Place& place, const std::string& path, bool ambiguous, const Member<Holder>& list,
                    const std::vector<Item>& old_items, const std::vector<Item>& new_items) {
    compare_lists(place, path, ambiguous, list, old_items, new_items,
                  [&](const std::string& item_path, bool item_ambiguous, const Item& old_item, const Item& new_item) {
                      compare_element(place, item_path, item_ambiguous, old_item, new_item);
                  });
}

// These rows are looked up at compile time; each supplies the element name used in paths and says
// whether a removal from its list is breaking.
constexpr const Member<Cell>& cell_pins = list_row(members_of::cell, Shape::pins);
constexpr const Member<Part>& part_properties = list_row(members_of::part, Shape::properties);
constexpr const Member<Part>& part_symbols = list_row(members_of::part, Shape::symbols);
constexpr const Member<Symbol>& symbol_pins = list_row(members_of::symbol, Shape::symbol_pins);

// Passes the symbol's path and ambiguity on, so each pin is reported beneath its symbol.
void compare_symbols(const Place& place, const std::string& path, bool ambiguous, const Symbol& old_symbol,
                     const Symbol& new_symbol) {
    compare_element(place, path, ambiguous, old_symbol, new_symbol);
    compare_leaves(place, path, ambiguous, symbol_pins, old_symbol.pins, new_symbol.pins);
}

}  // namespace

void compare_heads(const DocumentHead& old_head, const DocumentHead& new_head, ChangeSink& sink) {
    // With no record and an empty path, a change in the head is identified by its member key
    // alone.
    const Place place{sink, std::nullopt, 1};
    ElementDiff diff(place, "", false);
    compare_members(diff, members_of::cell_document, old_head, new_head);
    diff.finish();
}

void compare_cells(const Cell& old_cell, const Cell& new_cell, std::uint32_t occurrence, ChangeSink& sink) {
    // The record name is taken from the new cell only, so callers must pass two cells of the same
    // name.
    const Place place{sink, new_cell.name, occurrence};
    compare_element(place, "", false, old_cell, new_cell);
    compare_leaves(place, "", false, cell_pins, old_cell.pins, new_cell.pins);
}

// The order of these calls is the order of the report: the part's own members, its properties,
// then each symbol followed by its pins.
void compare_parts(const Part& old_part, const Part& new_part, std::uint32_t occurrence, ChangeSink& sink) {
    const Place place{sink, new_part.name, occurrence};
    compare_element(place, "", false, old_part, new_part);
    compare_leaves(place, "", false, part_properties, old_part.properties, new_part.properties);
    compare_lists(place, "", false, part_symbols, old_part.symbols, new_part.symbols,
                  [&](const std::string& path, bool ambiguous, const Symbol& old_symbol, const Symbol& new_symbol) {
                      compare_symbols(place, path, ambiguous, old_symbol, new_symbol);
                  });
}

namespace {

// Only a removed record is breaking. The path stays empty because the change concerns the record
// as a whole; with id 12, an added record has 12 as new_value and a removed one has it as
// old_value.
Change record_change(ChangeKind kind, const std::string& name, std::uint32_t occurrence, std::int32_t id) {
    Change change;
    change.kind = kind;
    change.breaking = kind == ChangeKind::removed;
    change.record = name;
    change.record_occurrence = occurrence;
    (kind == ChangeKind::added ? change.new_value : change.old_value) = integer_value(id);
    return change;
}

}  // namespace

// Returned rather than sent, unlike the results of the comparisons above: the caller has to hand
// it to a sink.
Change record_added(const std::string& name, std::uint32_t occurrence, std::int32_t id) {
    return record_change(ChangeKind::added, name, occurrence, id);
}

Change record_removed(const std::string& name, std::uint32_t occurrence, std::int32_t id) {
    return record_change(ChangeKind::removed, name, occurrence, id);
}
