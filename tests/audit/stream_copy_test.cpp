// The copy of a stream that the diff reads OLD from: every byte the reader
// takes, in order, and not one past its limit.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "audit/audit_io.h"

namespace {

std::string copied(std::FILE* file) {
    std::string bytes(64, '\0');
    std::fflush(file);
    std::fseek(file, 0, SEEK_SET);
    bytes.resize(std::fread(&bytes[0], 1, bytes.size(), file));
    return bytes;
}

TEST(StreamCopy, KeepsUpToItsLimitAndRefusesTheByteAfter) {
    const auto copy = StreamCopy::open("standard input", 10);
    ASSERT_NE(copy, nullptr);
    copy->take("{\"mode\"", 7);
    copy->take(":\"c", 3);
    EXPECT_EQ(copied(copy->file()), "{\"mode\":\"c");
    try {
        copy->take("e", 1);
        FAIL() << "the 11th byte was taken";
    } catch (const DocumentError& error) {
        EXPECT_STREQ(error.what(),
                     "standard input: more than 10 bytes at byte 10: a stream is copied to the TEMP folder up to "
                     "that size; give the document as a file");
        EXPECT_EQ(error.offset(), 10u);
    }
    EXPECT_EQ(copied(copy->file()), "{\"mode\":\"c");
}

}  // namespace
