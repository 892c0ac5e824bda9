// Groups a list's elements by a key, to find the keys that repeat.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

// A name with its hash: sorting names compares numbers, and the bytes only
// of names whose hashes are equal.
struct HashedName {
    explicit HashedName(std::string_view name);
    std::uint64_t hash;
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

// Keys are held as given: a string key is a view of the caller's text.
template <typename Key>
class Grouping {
public:
    explicit Grouping(std::size_t size) { items_.reserve(size); }

    void add(const Key& key, std::size_t position) { items_.emplace_back(key, position); }

    // The keys held by two elements or more, in the order they first appear.
    std::vector<Repeated<Key>> repeated() {
        std::vector<Repeated<Key>> found;
        // By key, and by position among equal keys.
        std::sort(items_.begin(), items_.end());
        for (auto run = items_.begin(); run != items_.end();) {
            const auto end = std::find_if(run, items_.end(), [&](const Item& item) { return item.first != run->first; });
            if (end - run > 1) {
                Repeated<Key> group{run->first, {}};
                for (auto item = run; item != end; ++item) {
                    group.positions.push_back(item->second);
                }
                found.push_back(std::move(group));
            }
            run = end;
        }
        std::sort(found.begin(), found.end(),
                  [](const Repeated<Key>& a, const Repeated<Key>& b) { return a.positions[0] < b.positions[0]; });
        return found;
    }

private:
    using Item = std::pair<Key, std::size_t>;
    std::vector<Item> items_;
};
