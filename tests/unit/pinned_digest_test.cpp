// The pins of a built tool, read from its resources into a buffer that held
// other bytes: each is the digest of the stand-in it is pinned to, ended.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "harness.h"
#include "native/library_digest.h"
#include "native/native_library.h"
#include "native/pinned_digest.h"

namespace {

class PinnedDigest : public ::testing::TestWithParam<const NativeLibrary*> {};

TEST_P(PinnedDigest, IsTheLibrarysDigestAndItsTerminator) {
    const NativeLibrary& library = *GetParam();
    const std::string bytes = read_binary_file(standin_dir() + "\\" + library.file_name);
    char expected[digest_text_size];
    ASSERT_TRUE(hash_bytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), expected));

    const HMODULE tool = LoadLibraryExA(tool_path().c_str(), nullptr,
                                        LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(tool, nullptr);
    char digest[digest_text_size];
    std::fill(std::begin(digest), std::end(digest), 'x');
    const bool read = read_pinned_digest(tool, library, digest);
    FreeLibrary(tool);
    ASSERT_TRUE(read);
    EXPECT_EQ(std::string(digest, sizeof digest), std::string(expected, sizeof expected));
}

INSTANTIATE_TEST_SUITE_P(Libraries, PinnedDigest, ::testing::Values(&cell_library, &parts_library));

}  // namespace
