// The seed of the run's hash tables, from the file layer's random source.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "audit/audit_io.h"

namespace {

// A run's seed: all 64 bits from the random source, new at each call.
TEST(RandomSeed, ComesWholeFromTheRandomSource) {
    std::set<std::uint64_t> seeds;
    std::uint64_t high_bits = 0;
    std::uint64_t low_bits = 0;
    for (int run = 0; run < 8; ++run) {
        const std::uint64_t seed = random_seed();
        seeds.insert(seed);
        high_bits |= seed >> 32;
        low_bits |= seed & 0xffffffff;
    }
    EXPECT_EQ(seeds.size(), 8u);
    EXPECT_NE(high_bits, 0u);
    EXPECT_NE(low_bits, 0u);
}

}  // namespace
