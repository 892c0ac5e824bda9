// The value of --pictures: a decimal count from 0 to its most, and nothing
// else, however long.
#include <gtest/gtest.h>

#include <string>

#include "audit/options.h"

namespace {

TEST(PictureCount, TakesACountUpToTheMostAndRefusesTheRest) {
    const struct {
        std::string value;
        bool taken;
        std::size_t count;
    } values[] = {
        {"0", true, 0},
        {"300", true, 300},
        {"98765", true, 98765},  // every digit from 5 to 9
        {"43210", true, 43210},
        {"100000", true, most_pictures},
        {"100001", false, 0},
        {"999999", false, 0},
        {"1000000", false, 0},
        {"18446744073709551617", false, 0},  // 2^64 + 1, which wraps to 1
        {"", false, 0},
        {"-1", false, 0},
        {"3x", false, 0},
        {"3:", false, 0},  // the character after 9
        {"3/", false, 0},  // and the one before 0
        {" 3", false, 0},
    };
    for (const auto& given : values) {
        SCOPED_TRACE(given.value);
        std::size_t count = 7;
        std::string problem;
        EXPECT_EQ(picture_count(given.value, count, problem), given.taken);
        if (given.taken) {
            EXPECT_EQ(count, given.count);
            EXPECT_EQ(problem, "");
        } else {
            EXPECT_EQ(count, 7u);
            EXPECT_EQ(problem, "--pictures takes a number from 0 to 100000, not " + given.value);
        }
    }
}

}  // namespace
