// Groups a list's elements by a key, to find the keys that repeat.
#pragma once

#include <cstddef>
#include <map>
#include <vector>

template <typename Key>
struct Repeated {
    Key key;
    std::vector<std::size_t> positions;  // from 1, in list order
};

template <typename Key>
class Grouping {
public:
    void add(const Key& key, std::size_t position) {
        const auto [where, added] = index_.try_emplace(key, groups_.size());
        if (added) {
            groups_.push_back({key, {}});
        }
        groups_[where->second].positions.push_back(position);
    }

    // The keys held by two elements or more, in the order they first appear.
    std::vector<Repeated<Key>> repeated() const {
        std::vector<Repeated<Key>> found;
        for (const Repeated<Key>& group : groups_) {
            if (group.positions.size() > 1) {
                found.push_back(group);
            }
        }
        return found;
    }

private:
    std::map<Key, std::size_t> index_;
    std::vector<Repeated<Key>> groups_;
};
