// The record digests against xxHash's own XXH3-128 in its scalar form, built
// here: on a processor with SSE2 this holds the SSE2 form to the scalar one.
#include "document/record_hash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#define XXH_VECTOR XXH_SCALAR
#define XXH_INLINE_ALL
#include <xxhash.h>

namespace {

std::vector<char> varied_bytes(std::size_t size) {
    std::vector<char> bytes(size);
    std::uint32_t x = 2463534242u;
    for (char& byte : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        byte = static_cast<char>(x >> 24);
    }
    return bytes;
}

// Every length to past XXH3's short-input forms and its 256-byte buffer,
// around its 1024-byte blocks, and long inputs that end inside a block.
std::vector<std::size_t> lengths() {
    std::vector<std::size_t> all;
    for (std::size_t length = 0; length <= 300; ++length) {
        all.push_back(length);
    }
    for (const std::size_t length : {1023, 1024, 1025, 4096 + 63, 65536, 1024 * 1024 + 17}) {
        all.push_back(length);
    }
    return all;
}

TEST(RecordHash, DigestsAreXxh3OfTheBytesInOneCallAndInPieces) {
    // Piece sizes taken in turn until the bytes run out.
    const std::vector<std::vector<std::size_t>> piece_patterns = {
        {1}, {7}, {64}, {257}, {65536}, {1, 7, 64, 257, 3, 1000}};
    std::vector<RecordHash> hashes(piece_patterns.size());
    for (const std::size_t length : lengths()) {
        const std::vector<char> bytes = varied_bytes(length);
        const char* const begin = bytes.data();
        const char* const end = begin + bytes.size();
        const XXH128_hash_t reference = XXH3_128bits(begin, bytes.size());
        const RecordDigest expected{reference.low64, reference.high64};

        EXPECT_EQ(digest_of(begin, end), expected) << "length " << length;
        for (std::size_t p = 0; p < piece_patterns.size(); ++p) {
            RecordHash& hash = hashes[p];
            hash.reset();
            const char* at = begin;
            for (std::size_t i = 0; at != end; ++i) {
                const std::vector<std::size_t>& pattern = piece_patterns[p];
                const std::size_t size = std::min(pattern[i % pattern.size()], static_cast<std::size_t>(end - at));
                hash.add(at, at + size);
                at += size;
            }
            EXPECT_EQ(hash.digest(), expected) << "length " << length << ", piece pattern " << p;
        }
    }
}

}  // namespace
