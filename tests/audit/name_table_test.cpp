// The audit's table of record names: each name once, its number for good,
// through the table's growth, and names that share their first bytes apart;
// where a name goes is the seed's choice.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audit/name_table.h"

namespace {

TEST(NameTable, KeepsEachNameOnceWithItsNumberAsItGrows) {
    for (const std::uint64_t seed : {std::uint64_t{0}, std::uint64_t{0x9e3779b97f4a7c15}}) {
        NameTable names(seed);
        EXPECT_EQ(names.add("C1"), 0u);
        EXPECT_EQ(names.add("C"), 1u);
        EXPECT_EQ(names.add(""), 2u);
        for (int at = 2; at < 100000; ++at) {
            ASSERT_EQ(names.add("C" + std::to_string(at)), static_cast<std::uint32_t>(at + 1));
        }
        EXPECT_EQ(names.add("C1"), 0u);
        EXPECT_EQ(names.add(""), 2u);
        for (int at = 2; at < 100000; ++at) {
            ASSERT_EQ(names.find("C" + std::to_string(at)), std::optional<std::uint32_t>(at + 1));
        }
        EXPECT_EQ(names.find("C100000"), std::nullopt);
        EXPECT_EQ(names.find("c1"), std::nullopt);
        EXPECT_EQ(names.name(0), "C1");
        EXPECT_EQ(names.name(1), "C");
        EXPECT_EQ(names.name(2), "");
        EXPECT_EQ(names.name(100000), "C99999");
    }
}

// Names of a megabyte and more: a block holds three of the first kind, the
// fourth begins the next, and one larger than a block has one of its own.
TEST(NameTable, KeepsLongNamesWholeAcrossItsBlocks) {
    NameTable names(7);
    std::vector<std::string> added;
    for (int at = 0; at < 5; ++at) {
        added.push_back(std::string(1048577, static_cast<char>('a' + at)));
    }
    added.push_back(std::string(5 << 20, 'z'));
    added.push_back("");
    added.push_back("short");
    for (std::size_t at = 0; at < added.size(); ++at) {
        ASSERT_EQ(names.add(added[at]), at);
    }
    for (std::size_t at = 0; at < added.size(); ++at) {
        EXPECT_TRUE(names.name(static_cast<std::uint32_t>(at)) == added[at]) << at;
        EXPECT_EQ(names.find(added[at]), std::optional<std::uint32_t>(static_cast<std::uint32_t>(at)));
    }
}

// Names that fill neighbouring slots under one seed are scattered under
// another, so that names made for a known hash cannot pile up.
TEST(NameTable, TablesOfTwoSeedsPlaceTheNamesApart) {
    NameTable first(1);
    NameTable second(2);
    for (int at = 0; at < 1000; ++at) {
        first.add("N" + std::to_string(at));
        second.add("N" + std::to_string(at));
    }
    int placed_alike = 0;
    for (int at = 0; at < 1000; ++at) {
        const std::string name = "N" + std::to_string(at);
        placed_alike += first.place(name) == second.place(name);
        EXPECT_EQ(first.find(name), second.find(name));
    }
    // 2048 slots: about one name in 2048 alike by chance.
    EXPECT_LT(placed_alike, 10);
}

}  // namespace
