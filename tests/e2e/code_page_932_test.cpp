// Vendor text under the ANSI code page 932: this binary runs with Wine's
// locale set to Japanese.
#include <windows.h>

#include <string>

#include "documents.h"
#include "harness.h"

namespace {


class CodePage932 : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so a wrong locale shows as
        // this one message and not as wrong texts.
        ASSERT_EQ(GetACP(), 932u) << "run this test with LC_ALL=ja_JP.UTF-8";
    }
};

// 82 A0 is U+3042 and 93 FA is U+65E5, each three bytes in UTF-8: E3 81 82 and E6 97 A5.
TEST_F(CodePage932, DoubleByteNameBecomesUtf8) {
    const ToolRun run = dump("cell", "records 1\nGetName 1 0 \"\\x82\\xa0\\x93\\xfa\"\n");
    EXPECT_EQ(run.out, cell_open + "{\"id\":1,\"name\":\"\xe3\x81\x82\xe6\x97\xa5\"" +
                           R"(,"description":{"hr":-1,"value":null},"pins":[]}],"count":1})" + crlf);
    EXPECT_EQ(run.status, 0u);
}

// 81 opens a double-byte character and 7F cannot end one. The text is decoded whole before its
// quote is written, so the good "ok" in front does not appear either.
TEST_F(CodePage932, UndecodableNameEndsTheRunBeforeItsQuote) {
    const ToolRun run = dump("cell", "records 7\nGetName 7 0 \"ok\\x81\\x7f\"\n");
    EXPECT_EQ(run.out, cell_open + R"({"id":7,"name":)");
    EXPECT_EQ(run.err, "read failed: Metadata encoding is invalid for the native ANSI code page\r\n");
    EXPECT_EQ(run.status, 9u);
}

// The getter's result, 0, is already out when the text behind it fails to decode.
TEST_F(CodePage932, UndecodableDescriptionEndsTheRunAtItsValue) {
    const ToolRun run = dump("cell", "records 7\nGetName 7 0 \"C\"\nGetDescription 7 0 \"\x81\x7f\"\n");
    EXPECT_EQ(run.out, cell_open + R"({"id":7,"name":"C","description":{"hr":0,"value":)");
    EXPECT_EQ(run.err, "read failed: Metadata encoding is invalid for the native ANSI code page\r\n");
    EXPECT_EQ(run.status, 9u);
}

// The property's ids and its name are complete; only the second text stops the run.
TEST_F(CodePage932, UndecodablePropertyTextEndsTheRunAtItsValue) {
    const ToolRun run = dump("parts", R"(
records 1
GetPartNumber 1 0 "P"
GetPartProperties 1 0 [2]
GetProperty 2 0 3 4
GetPrpName 3 0 "Value"
GetValueText 4 0 "\x81\x7f"
)");
    EXPECT_EQ(run.out,
              R"({"mode":"parts","records":[{"id":1,"name":"P","part_name":{"hr":-1,"value":null},"part_label":{"hr":-1,"value":null},"top_cell_name":{"hr":-1,"value":null},"bottom_cell_name":{"hr":-1,"value":null},"properties":[{"property_id":2,"registry_id":3,"value_id":4,"name":{"hr":0,"value":"Value"},"text":{"hr":0,"value":)");
    EXPECT_EQ(run.err, "read failed: Metadata encoding is invalid for the native ANSI code page\r\n");
    EXPECT_EQ(run.status, 9u);
}

}  // namespace
