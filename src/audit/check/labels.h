// How findings name records and elements, in paths and messages: every name
// a JSON string, as the diff's paths have it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "audit/element_path.h"

// The first few of `items`, joined by ", ", and "and N more" for the rest;
// `total` counts the items not kept in `items` too.
std::string first_few(const std::vector<std::string>& items, std::size_t total);

// The pieces one after another, in a string sized once for them.
std::string joined(std::initializer_list<std::string_view> pieces);

// "1 pin", "2 pins": the count and the noun, plural but for one.
std::string counted(std::uint64_t count, const char* noun);

// How many of a list's items first_few() shows.
inline constexpr std::size_t few = 5;

// The elements of one list (a record's pins or symbols, a symbol's pins) by
// element_label(): a name is ambiguous when its getter failed or another
// element of the list has it. The names are counted when the first label is
// asked for, which only a finding does.
template <typename Items>
class ElementLabels {
public:
    ElementLabels(const char* kind, const Items& items) : kind_(kind), items_(items) {}

    // The element at `position`, from 1.
    std::string operator()(std::size_t position) {
        if (occurrences_.empty()) {
            count();
        }
        const Occurrence& occurrence = occurrences_[position - 1];
        return element_label(kind_, items_[position - 1].name.value, occurrence.ambiguous, occurrence.number);
    }

    // The first few of the elements at these positions (from 1).
    std::string first_few_of(const std::vector<std::size_t>& positions) {
        std::vector<std::string> shown;
        for (std::size_t at = 0; at < positions.size() && at < few; ++at) {
            shown.push_back((*this)(positions[at]));
        }
        return first_few(shown, positions.size());
    }

private:
    struct Occurrence {
        std::uint32_t number;  // of the name in the list, from 1
        bool ambiguous = false;  // told once every name is counted
    };

    void count() {
        std::unordered_map<std::string_view, std::uint32_t> named;
        std::uint32_t unnamed = 0;
        occurrences_.reserve(items_.size());
        for (const auto& item : items_) {
            const auto& name = item.name.value;
            occurrences_.push_back({name ? ++named[*name] : ++unnamed});
        }
        for (std::size_t at = 0; at < items_.size(); ++at) {
            const auto& name = items_[at].name.value;
            occurrences_[at].ambiguous = !name || named[*name] > 1;
        }
    }

    const char* kind_;
    const Items& items_;
    std::vector<Occurrence> occurrences_;
};
