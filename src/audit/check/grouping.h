// Groups a list's elements by a key, to find the keys that repeat.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

// A name with its hash: sorting names compares numbers, and the bytes only
// of names whose hashes are equal.
struct HashedName {
    HashedName() = default;
    explicit HashedName(std::string_view name);
    std::uint64_t hash = 0;
    std::string_view text;  // a view of the caller's text

    bool operator<(const HashedName& other) const {
        return hash != other.hash ? hash < other.hash : text < other.text;
    }
    bool operator!=(const HashedName& other) const { return hash != other.hash || text != other.text; }
};

template <typename Key>
struct Repeated {
    Key key;
    std::vector<std::size_t> positions;  // from 1, in list order
};

// Keys are held as given: a string key is a view of the caller's text. Up to
// 16 elements are held in the object itself, so that the lists of a record
// are grouped without a call to the heap (under Wine, a call into its own).
template <typename Key>
class Grouping {
public:
    explicit Grouping(std::size_t size) {
        if (size > small_.size()) {
            heap_.reserve(size);
        }
    }

    void add(const Key& key, std::size_t position) {
        if (heap_.empty() && small_count_ < small_.size()) {
            small_[small_count_++] = Item(key, position);
            return;
        }
        if (heap_.empty()) {
            heap_.assign(small_.begin(), small_.end());
        }
        heap_.emplace_back(key, position);
    }

    // The keys held by two elements or more, in the order they first appear.
    std::vector<Repeated<Key>> repeated() {
        Item* const begin = heap_.empty() ? small_.data() : heap_.data();
        Item* const end = heap_.empty() ? small_.data() + small_count_ : heap_.data() + heap_.size();
        std::vector<Repeated<Key>> found;
        // By key, and by position among equal keys.
        std::sort(begin, end);
        for (Item* run = begin; run != end;) {
            Item* const run_end = std::find_if(run, end, [&](const Item& item) { return item.first != run->first; });
            if (run_end - run > 1) {
                Repeated<Key> group{run->first, {}};
                for (const Item* item = run; item != run_end; ++item) {
                    group.positions.push_back(item->second);
                }
                found.push_back(std::move(group));
            }
            run = run_end;
        }
        std::sort(found.begin(), found.end(),
                  [](const Repeated<Key>& a, const Repeated<Key>& b) { return a.positions[0] < b.positions[0]; });
        return found;
    }

private:
    using Item = std::pair<Key, std::size_t>;
    std::array<Item, 16> small_{};
    std::size_t small_count_ = 0;
    std::vector<Item> heap_;
};
