// The string writer under the ANSI code page 1252.
#include <gtest/gtest.h>

#include <io.h>
#include <windows.h>

#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>

#include "dump_output/output.h"
#include "scratch_folder.h"

namespace {

// Everything written to standard output while `write` runs.
std::string capture_stdout(const std::function<void()>& write) {
    // Text buffered before the capture goes to the real standard output first; otherwise it would
    // land in the scratch file.
    std::fflush(stdout);
    const ScratchStream scratch;
    FILE* const capture = scratch.get();
    const int saved = _dup(1);
    _dup2(_fileno(capture), 1);
    try {
        write();
        flush_output();
    } catch (...) {
        // The order is the same when write throws: what is buffered must leave while descriptor 1
        // is still the scratch file, and only then is the saved descriptor put back.
        flush_output();
        _dup2(saved, 1);
        _close(saved);
        throw;
    }
    _dup2(saved, 1);
    _close(saved);
    std::string written;
    // The duplicated descriptor shares its file position with the stream's, so after the writing
    // the position is at the end.
    std::rewind(capture);
    // c is an int so that the byte 0xff stays apart from EOF.
    for (int c; (c = std::fgetc(capture)) != EOF;) {
        written += static_cast<char>(c);
    }
    return written;
}

struct StringCase {
    const char* text;
    const char* json;
};

class WriteJsonString : public ::testing::TestWithParam<StringCase> {
protected:
    // The last two cases depend on the code page: in 1252 the byte e9 is U+00E9, written as c3 a9,
    // and 80 is U+20AC, written as e2 82 ac.
    void SetUp() override { ASSERT_EQ(GetACP(), 1252u) << "run this test with LC_ALL=en_US.UTF-8"; }
};

TEST_P(WriteJsonString, WritesOneJsonString) {
    EXPECT_EQ(capture_stdout([] { write_json_string(GetParam().text); }), GetParam().json);
}

INSTANTIATE_TEST_SUITE_P(
    Escapes, WriteJsonString,
    ::testing::Values(StringCase{nullptr, "\"\""},
                      StringCase{"", "\"\""},
                      StringCase{"a\"b\\c", "\"a\\\"b\\\\c\""},
                      StringCase{"A\tB", "\"A\\u0009B\""},
                      StringCase{"x\r\ny", "\"x\\u000d\\u000ay\""},
                      StringCase{"\x01\x1f ", "\"\\u0001\\u001f \""},
                      StringCase{"/\x7f", "\"/\x7f\""},
                      StringCase{"\xe9", "\"\xc3\xa9\""},
                      StringCase{"\x80", "\"\xe2\x82\xac\""}));

// The sign of hr decides: a negative one gives null even when there is text, zero or more gives
// the text, and a null text then becomes an empty string.
TEST(WriteHrValueField, LaysOutTheGetterResult) {
    EXPECT_EQ(capture_stdout([] { write_hr_value_field<member_key::name>(0, nullptr); }),
              R"(,"name":{"hr":0,"value":""})");
    EXPECT_EQ(capture_stdout([] { write_hr_value_field<member_key::name>(-1, "R1"); }),
              R"(,"name":{"hr":-1,"value":null})");
    EXPECT_EQ(capture_stdout([] { write_hr_value_field<member_key::name>(1, "R1"); }),
              R"(,"name":{"hr":1,"value":"R1"})");
    EXPECT_EQ(capture_stdout([] { write_hr_value_field<member_key::description>(-2147483647 - 1, "x"); }),
              R"(,"description":{"hr":-2147483648,"value":null})");
}

}  // namespace
