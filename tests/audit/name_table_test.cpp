// The audit's table of record names: each name once, its number for good,
// through the table's growth, and names that share their first bytes apart.
#include <gtest/gtest.h>

#include <string>

#include "audit/name_table.h"

namespace {

TEST(NameTable, KeepsEachNameOnceWithItsNumberAsItGrows) {
    NameTable names;
    EXPECT_EQ(names.add("C1"), 0u);
    EXPECT_EQ(names.add("C"), 1u);
    EXPECT_EQ(names.add(""), 2u);
    for (int at = 2; at < 100000; ++at) {
        ASSERT_EQ(names.add("C" + std::to_string(at)), static_cast<std::uint32_t>(at + 1));
    }
    EXPECT_EQ(names.add("C1"), 0u);
    EXPECT_EQ(names.add(""), 2u);
    EXPECT_EQ(names.find("C99999"), std::optional<std::uint32_t>(100000));
    EXPECT_EQ(names.find("C100000"), std::nullopt);
    EXPECT_EQ(names.find("c1"), std::nullopt);
    EXPECT_EQ(names.name(0), "C1");
    EXPECT_EQ(names.name(1), "C");
    EXPECT_EQ(names.name(2), "");
    EXPECT_EQ(names.name(100000), "C99999");
}

}  // namespace
