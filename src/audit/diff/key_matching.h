// Pairs the elements of two lists by key: the k-th element of a key in OLD
// with the k-th of that key in NEW. A key that is null, or that more than one
// element of either list has, is ambiguous: matched by occurrence alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct Pairing {
    std::optional<std::size_t> old_index;
    std::optional<std::size_t> new_index;
    const std::optional<std::string>* key;  // in the element's list
    std::uint32_t occurrence;  // of the key in its list, from 1
    bool ambiguous;
};

// NEW's elements in order, each with its match in OLD or none, then OLD's
// unmatched elements in order. `key_of` gives a reference into the element.
template <typename Item, typename KeyOf>
std::vector<Pairing> match_by_key(const std::vector<Item>& old_items, const std::vector<Item>& new_items,
                                  KeyOf key_of) {
    struct Occurrences {
        std::vector<std::size_t> in_old;
        std::vector<std::size_t> in_new;
    };
    std::map<std::optional<std::string>, Occurrences> by_key;
    std::vector<std::uint32_t> old_occurrence(old_items.size());
    for (std::size_t at = 0; at < old_items.size(); ++at) {
        std::vector<std::size_t>& in_old = by_key[key_of(old_items[at])].in_old;
        in_old.push_back(at);
        old_occurrence[at] = static_cast<std::uint32_t>(in_old.size());
    }
    for (std::size_t at = 0; at < new_items.size(); ++at) {
        by_key[key_of(new_items[at])].in_new.push_back(at);
    }
    std::vector<Pairing> pairings;
    std::vector<bool> old_matched(old_items.size(), false);
    std::map<std::optional<std::string>, std::uint32_t> seen_in_new;
    for (std::size_t at = 0; at < new_items.size(); ++at) {
        const auto found = by_key.find(key_of(new_items[at]));
        const Occurrences& occurrences = found->second;
        const std::uint32_t occurrence = ++seen_in_new[found->first];
        const bool ambiguous = !found->first || occurrences.in_old.size() > 1 || occurrences.in_new.size() > 1;
        Pairing pairing{std::nullopt, at, &key_of(new_items[at]), occurrence, ambiguous};
        if (occurrence <= occurrences.in_old.size()) {
            pairing.old_index = occurrences.in_old[occurrence - 1];
            old_matched[*pairing.old_index] = true;
        }
        pairings.push_back(pairing);
    }
    for (std::size_t at = 0; at < old_items.size(); ++at) {
        if (old_matched[at]) {
            continue;
        }
        const auto found = by_key.find(key_of(old_items[at]));
        const Occurrences& occurrences = found->second;
        const bool ambiguous = !found->first || occurrences.in_old.size() > 1 || occurrences.in_new.size() > 1;
        pairings.push_back(Pairing{at, std::nullopt, &key_of(old_items[at]), old_occurrence[at], ambiguous});
    }
    return pairings;
}
