// Groups a list's elements by a key, to find the keys that repeat.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>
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

// A key's bucket of 32, which tells keys apart cheaply: keys of distinct
// buckets are distinct. Names that differ as numbers do, in their last two
// bytes, fall in distinct buckets, as do such numbers themselves, and so do
// most spots along a row or a column: a pitch that is not a multiple of 31
// steps through 31 buckets before one comes again.
inline unsigned bucket_of(std::string_view name) {
    const std::size_t size = name.size();
    const unsigned last = size > 0 ? static_cast<unsigned char>(name[size - 1]) : 0;
    const unsigned before = size > 1 ? static_cast<unsigned char>(name[size - 2]) : 0;
    return (last + 10 * before) % 32;
}
inline unsigned bucket_of(std::int32_t number) {
    return static_cast<std::uint32_t>(number) % 32;
}
inline unsigned bucket_of(const std::pair<std::int32_t, std::int32_t>& spot) {
    return (static_cast<std::uint32_t>(spot.first) * 8 + static_cast<std::uint32_t>(spot.second)) % 31;
}

// Names compared in a loop of the caller's (under Wine `memcmp` is an
// out-of-line call), from their last bytes, where numbered names differ.
inline bool same_key(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t at = a.size(); at-- > 0;) {
        if (a[at] != b[at]) {
            return false;
        }
    }
    return true;
}
template <typename Key>
bool same_key(const Key& a, const Key& b) {
    return a == b;
}

inline std::string_view key_of(const HashedName& name) {
    return name.text;
}
template <typename Key>
const Key& key_of(const Key& key) {
    return key;
}

// Keys are held as given: a string key (`std::string_view`) is a view of the
// caller's text. A list of up to 16 elements is held in the object itself,
// so that the lists of a record are grouped without a call to the heap
// (under Wine, a call into its own); keys of one bucket are compared pair
// by pair, which for so few is cheaper than sorting them, and a list whose
// buckets all differ, the common case, compares none. A longer list is
// sorted, its names by their hashes.
template <typename Key>
class Grouping {
public:
    explicit Grouping(std::size_t size) : sorted_(size > few_.size()) {
        if (sorted_) {
            many_.reserve(size);
        }
    }

    void add(const Key& key, std::size_t position) {
        if (!sorted_ && count_ < few_.size()) {
            const unsigned bucket = bucket_of(key);
            const std::uint32_t bit = std::uint32_t{1} << bucket;
            shared_buckets_ |= buckets_ & bit;
            buckets_ |= bit;
            few_[count_] = {key, position, bucket};
            ++count_;
            return;
        }
        if (!sorted_) {
            sorted_ = true;
            for (const Item& item : few_) {
                many_.emplace_back(SortKey(item.key), item.position);
            }
        }
        many_.emplace_back(SortKey(key), position);
    }

    // The keys held by two elements or more, in the order they first appear.
    std::vector<Repeated<Key>> repeated() { return sorted_ ? repeated_sorted() : repeated_few(); }

private:
    using SortKey = std::conditional_t<std::is_same_v<Key, std::string_view>, HashedName, Key>;
    struct Item {
        Key key;
        std::size_t position;
        unsigned bucket;
    };
    using SortItem = std::pair<SortKey, std::size_t>;

    std::vector<Repeated<Key>> repeated_few() const {
        std::vector<Repeated<Key>> found;
        if (shared_buckets_ == 0) {
            return found;
        }
        std::array<bool, 16> grouped{};
        for (std::size_t first = 0; first < count_; ++first) {
            if (grouped[first]) {
                continue;
            }
            Repeated<Key>* group = nullptr;
            for (std::size_t other = first + 1; other < count_; ++other) {
                if (few_[other].bucket != few_[first].bucket || grouped[other] ||
                    !same_key(few_[first].key, few_[other].key)) {
                    continue;
                }
                if (!group) {
                    found.push_back({few_[first].key, {few_[first].position}});
                    group = &found.back();
                }
                group->positions.push_back(few_[other].position);
                grouped[other] = true;
            }
        }
        return found;
    }

    std::vector<Repeated<Key>> repeated_sorted() {
        std::vector<Repeated<Key>> found;
        // By key, and by position among equal keys.
        std::sort(many_.begin(), many_.end());
        for (auto run = many_.begin(); run != many_.end();) {
            const auto run_end =
                std::find_if(run, many_.end(), [&](const SortItem& item) { return item.first != run->first; });
            if (run_end - run > 1) {
                Repeated<Key> group{key_of(run->first), {}};
                for (auto item = run; item != run_end; ++item) {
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

    std::array<Item, 16> few_;  // the first count_ of them
    std::size_t count_ = 0;
    std::uint32_t buckets_ = 0;         // of the few, a bit a bucket
    std::uint32_t shared_buckets_ = 0;  // those of two of the few or more
    bool sorted_;
    std::vector<SortItem> many_;
};
