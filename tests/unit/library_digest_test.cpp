// The digest check against known answers: the expected values are what
// sha256sum prints for files of these sizes whose byte i is (31 * i + 7) % 251.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>

#include "native/library_digest.h"
#include "native/library_file.h"

namespace {

// Gives the file's path; the caller removes the file. The process id and the size in the name keep
// test processes that run side by side apart.
std::string write_patterned_file(size_t size) {
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    const std::string path = std::string(folder) + "complib-digest-" +
                             std::to_string(GetCurrentProcessId()) + "-" + std::to_string(size);
    // Binary mode, as text mode would turn each byte 10 of the pattern into two bytes.
    FILE* file = std::fopen(path.c_str(), "wb");
    for (size_t i = 0; i < size; ++i) {
        // The pattern starts 7, 38, 69 and repeats after 251 bytes. Since 65536 % 251 is 25, the
        // second 65536 bytes start with 29 and not 7, so hashing the first ones twice would change
        // the digest.
        std::fputc(static_cast<int>((31 * i + 7) % 251), file);
    }
    std::fclose(file);
    return path;
}

// False both for a file that doesn't open and for a digest that differs; the && keeps the check
// from running without a file.
bool verify_file(const std::string& path, const char* expected_hex) {
    std::string full;
    const FileHandle file = open_library_file(path, full);
    return file && verify_library_digest(file.get(), expected_hex);
}

struct KnownDigest {
    size_t size;
    const char* sha256;
};

class VerifyLibraryDigest : public ::testing::TestWithParam<KnownDigest> {};

TEST_P(VerifyLibraryDigest, MatchesSha256sum) {
    const std::string path = write_patterned_file(GetParam().size);
    EXPECT_TRUE(verify_file(path, GetParam().sha256));

    // The same bytes hashed from memory, as complib-pin does.
    std::string bytes;
    for (size_t i = 0; i < GetParam().size; ++i) {
        bytes += static_cast<char>((31 * i + 7) % 251);
    }
    char digest[digest_text_size];
    // A failed hash ends the test here, before the digest text is compared.
    ASSERT_TRUE(hash_bytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest));
    EXPECT_STREQ(digest, GetParam().sha256);
    std::remove(path.c_str());
}

// The sizes lie around 65536: one less, exactly that, one more and twice as much, besides an empty
// file and a single byte.
INSTANTIATE_TEST_SUITE_P(
    ChunkBoundaries, VerifyLibraryDigest,
    ::testing::Values(
        KnownDigest{0, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        KnownDigest{1, "ca358758f6d27e6cf45272937977a748fd88391db679ceda7dc7bf1f005ee879"},
        KnownDigest{65535, "7dad0dd6a5a9d94d5c0af761d89d4def9e9bb415be9838d72700e702eb03b8f9"},
        KnownDigest{65536, "c2a19b29e9a734066ffb748d00176ca95e52545a0b0afe9e73f085740aeb97f8"},
        KnownDigest{65537, "186ecbca9e96dd4161bddd2a1b83578f69841c33036c83244c72e9d7ee1fd058"},
        KnownDigest{131072, "7fe0c2541f6e32775146f2225823ea0219cb16fbf74878def0205d7565577262"}));

TEST(VerifyLibraryDigestText, OnlyTheExactLowercaseTextMatches) {
    const std::string path = write_patterned_file(65536);
    // Variations on the digest accepted above for this size: upper case, a character added at the
    // end or the front, the last digit dropped, the last digit changed from 8 to 9, and no text.
    const char* near_misses[] = {
        "C2A19B29E9A734066FFB748D00176CA95E52545A0B0AFE9E73F085740AEB97F8",
        "c2a19b29e9a734066ffb748d00176ca95e52545a0b0afe9e73f085740aeb97f8\n",
        " c2a19b29e9a734066ffb748d00176ca95e52545a0b0afe9e73f085740aeb97f8",
        "c2a19b29e9a734066ffb748d00176ca95e52545a0b0afe9e73f085740aeb97f",
        "c2a19b29e9a734066ffb748d00176ca95e52545a0b0afe9e73f085740aeb97f9",
        "",
    };
    for (const char* expected : near_misses) {
        EXPECT_FALSE(verify_file(path, expected)) << '"' << expected << '"';
    }
    std::remove(path.c_str());
}

TEST(VerifyLibraryDigestText, MissingFileIsNotVerified) {
    // The digest is that of zero bytes, so a missing file taken for an empty one would match.
    EXPECT_FALSE(verify_file("Z:\\no\\such\\CellDB40.dll",
                            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
}

}  // namespace
