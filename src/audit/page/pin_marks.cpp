/*
 * Turns cell pins into the marks a picture draws. diff_marks pairs the pins of two cells by name
 * and passes each pair to add_pair_marks at once, while unpaired pins wait in two lists until a
 * shared place can join a removed and an added one as a rename. The marks therefore come out as
 * pairs first, then added and renamed pins, then the removed pins left over. cell_marks needs no
 * pairing and gives each pin of one cell a same mark.
 */
#include "audit/page/pin_marks.h"

#include <map>

#include "audit/diff/key_matching.h"

const char* pin_change_name(PinChange change) {
    switch (change) {
    case PinChange::same: return "same";
    case PinChange::moved: return "moved";
    case PinChange::added: return "added";
    case PinChange::removed: return "removed";
    case PinChange::renamed: return "renamed";
    case PinChange::rotated: return "rotated";
    case PinChange::padstack: return "padstack";
    }
    return "";
}

namespace {

// Old and new fields both start from the one pin, so a caller overwrites only the old value that
// differs; from and old_name stay empty until set.
PinMark mark_of(PinChange change, const CellPin& pin) {
    PinMark mark;
    mark.change = change;
    mark.name = pin.name.value;
    mark.at = pin.xy_raw;
    mark.rotation = pin.rotation_raw;
    mark.old_rotation = pin.rotation_raw;
    mark.padstack = pin.padstack.value;
    mark.old_padstack = pin.padstack.value;
    return mark;
}

void add_pair_marks(const CellPin& old_pin, const CellPin& new_pin, std::vector<PinMark>& marks) {
    // Compared with the size at the end, this tells whether any check below added a mark.
    const std::size_t before = marks.size();
    // The places are optionals: one known on a single side counts as a move, leaving at or from
    // empty, while two absent places are equal.
    if (old_pin.xy_raw != new_pin.xy_raw) {
        PinMark moved = mark_of(PinChange::moved, new_pin);
        moved.from = old_pin.xy_raw;
        marks.push_back(moved);
    }
    if (old_pin.rotation_raw != new_pin.rotation_raw) {
        PinMark rotated = mark_of(PinChange::rotated, new_pin);
        rotated.old_rotation = old_pin.rotation_raw;
        marks.push_back(rotated);
    }
    if (old_pin.padstack.value != new_pin.padstack.value) {
        PinMark padstack = mark_of(PinChange::padstack, new_pin);
        padstack.old_padstack = old_pin.padstack.value;
        marks.push_back(padstack);
    }
    if (marks.size() == before) {
        marks.push_back(mark_of(PinChange::same, new_pin));
    }
}

}  // namespace

std::vector<PinMark> diff_marks(const Cell& old_cell, const Cell& new_cell) {
    std::vector<PinMark> marks;
    std::vector<const CellPin*> added;
    std::vector<const CellPin*> removed;
    const auto key_of = [](const CellPin& pin) -> const std::optional<std::string>& { return pin.name.value; };
    for (const Pairing& pairing : match_by_key(old_cell.pins, new_cell.pins, key_of)) {
        if (pairing.old_index && pairing.new_index) {
            add_pair_marks(old_cell.pins[*pairing.old_index], new_cell.pins[*pairing.new_index], marks);
        } else if (pairing.new_index) {
            added.push_back(&new_cell.pins[*pairing.new_index]);
        } else {
            removed.push_back(&old_cell.pins[*pairing.old_index]);
        }
    }
    // The removed pins at each place, in order: an added pin there is the
    // first of them not yet taken, renamed.
    struct Place {
        std::vector<std::size_t> removed;
        std::size_t taken = 0;
    };
    std::map<Xy, Place> places;
    for (std::size_t at = 0; at < removed.size(); ++at) {
        // A pin without a place cannot be matched by place, so it stays removed.
        if (removed[at]->xy_raw) {
            places[*removed[at]->xy_raw].removed.push_back(at);
        }
    }
    for (const CellPin* pin : added) {
        PinMark mark = mark_of(PinChange::added, *pin);
        const auto place = pin->xy_raw ? places.find(*pin->xy_raw) : places.end();
        if (place != places.end() && place->second.taken < place->second.removed.size()) {
            // A reference into the list, so that clearing it below makes the last loop skip this
            // pin. With A and B removed at one place and C, D and E added there, C takes A, D
            // takes B, and E stays added.
            const CellPin*& gone = removed[place->second.removed[place->second.taken++]];
            mark.change = PinChange::renamed;
            mark.old_name = gone->name.value;
            gone = nullptr;
        }
        marks.push_back(mark);
    }
    for (const CellPin* pin : removed) {
        if (pin) {
            marks.push_back(mark_of(PinChange::removed, *pin));
        }
    }
    return marks;
}

std::vector<PinMark> cell_marks(const Cell& cell) {
    std::vector<PinMark> marks;
    marks.reserve(cell.pins.size());
    for (const CellPin& pin : cell.pins) {
        marks.push_back(mark_of(PinChange::same, pin));
    }
    return marks;
}
