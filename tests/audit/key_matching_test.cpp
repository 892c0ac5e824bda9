// Pairing the elements of two lists by key: occurrences of a repeated key
// in order, OLD's unmatched elements last, each with its occurrence.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "audit/diff/key_matching.h"

namespace {

using Key = std::optional<std::string>;

std::string described(const std::vector<Pairing>& pairings) {
    std::string text;
    for (const Pairing& pairing : pairings) {
        text += (pairing.old_index ? std::to_string(*pairing.old_index) : "-") + ">" +
                (pairing.new_index ? std::to_string(*pairing.new_index) : "-") + " " +
                (*pairing.key ? **pairing.key : "null") + "#" + std::to_string(pairing.occurrence) +
                (pairing.ambiguous ? "?" : "") + " ";
    }
    return text;
}

TEST(KeyMatching, PairsOccurrencesAndNumbersTheUnmatched) {
    const std::vector<Key> old_keys = {"A", "B", "A", "A", std::nullopt, "C", "A", "B"};
    const std::vector<Key> new_keys = {"B", "A", "D", std::nullopt, std::nullopt};
    const auto key_of = [](const Key& key) -> const Key& { return key; };
    EXPECT_EQ(described(match_by_key(old_keys, new_keys, key_of)),
              "1>0 B#1? 0>1 A#1? ->2 D#1 4>3 null#1? ->4 null#2? "
              "2>- A#2? 3>- A#3? 5>- C#1 6>- A#4? 7>- B#2? ");
}

// The unmatched of many elements of one key: each numbered from where it
// stands, not by a count from the first.
TEST(KeyMatching, NumbersEachOfManyUnmatchedElementsOfOneKey) {
    const std::vector<Key> old_keys(100000, Key("1"));
    const std::vector<Key> new_keys(3, Key("1"));
    const std::vector<Pairing> pairings =
        match_by_key(old_keys, new_keys, [](const Key& key) -> const Key& { return key; });
    ASSERT_EQ(pairings.size(), 100000u);
    for (std::size_t at = 3; at < pairings.size(); ++at) {
        ASSERT_EQ(*pairings[at].old_index, at);
        ASSERT_EQ(pairings[at].occurrence, at + 1);
    }
}

}  // namespace
