// The JSON writer and its strings, as every report and the dump write them.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "document/json_string.h"
#include "json_writer/json_writer.h"

namespace {

// One text and its expected forms. The name becomes part of the test's name, so it holds only
// letters, digits and underscores.
struct EscapeCase {
    const char* name;
    std::string text;
    std::string plain;    // without extra escapes, as the dump writes it
    std::string names;    // with the format characters escaped, as the audit writes names
};

// The controls case passes its length, 6, because its first byte is zero and would end a C string.
// A literal is split before the letter b, which \xae would otherwise take in as another hex digit.
// The tag character is U+E0001: less 0x10000 that is 0xd0001, whose upper bits 0x340 added to
// 0xd800 give db40 and whose lower ten bits, 1, added to 0xdc00 give dc01.
const EscapeCase escape_cases[] = {
    {"empty", "", R"("")", R"("")"},
    {"quote_and_backslash", R"(a"b\c)", R"("a\"b\\c")", R"("a\"b\\c")"},
    {"controls_in_lowercase_hex", std::string("\x00\x01\t\n\r\x1f", 6), R"("\u0000\u0001\u0009\u000a\u000d\u001f")",
     R"("\u0000\u0001\u0009\u000a\u000d\u001f")"},
    {"del_and_bytes_not_utf8_as_they_are", "\x7f\xff\xc3", "\"\x7f\xff\xc3\"", "\"\x7f\xff\xc3\""},
    {"letters_not_format_characters_as_they_are", "\xc3\xa9\xe2\x82\xac", "\"\xc3\xa9\xe2\x82\xac\"",
     "\"\xc3\xa9\xe2\x82\xac\""},
    {"right_to_left_override", "a\xe2\x80\xae" "b", "\"a\xe2\x80\xae" "b\"", R"("a\u202eb")"},
    {"soft_hyphen_at_the_end", "x\xc2\xad", "\"x\xc2\xad\"", R"("x\u00ad")"},
    {"tag_above_the_basic_plane_as_a_surrogate_pair", "\xf3\xa0\x80\x81", "\"\xf3\xa0\x80\x81\"",
     R"("\udb40\udc01")"},
    {"escapes_side_by_side", "\"\xe2\x80\x8b\\\n", "\"\\\"\xe2\x80\x8b\\\\\\u000a\"", R"("\"\u200b\\\u000a")"},
};

class JsonEscape : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(JsonEscape, EscapesWhatJsonAndThePersonReadingNeed) {
    const EscapeCase& escape = GetParam();
    // The bracket shows that append_json_string adds to the text it gets and keeps what is there.
    std::string plain = "[";
    append_json_string(plain, escape.text, nullptr);
    EXPECT_EQ(plain, "[" + escape.plain);
    EXPECT_EQ(json_string(escape.text), escape.names);
    std::string written;
    NameJsonWriter(written).value(escape.text);
    EXPECT_EQ(written, escape.names);
}

INSTANTIATE_TEST_SUITE_P(Texts, JsonEscape, ::testing::ValuesIn(escape_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(JsonWriter, PutsTheCommasAndColonsOfNestedValues) {
    std::string out;
    JsonWriter json(out);
    // No comma may follow a key or an opening bracket. The raw text given to json() counts as an
    // item, so a comma stands on both sides of it.
    json.object_begin()
        .attribute("a", 1)
        .key("b")
        .array_begin()
        .value(true)
        .null()
        .object_begin()
        .object_end()
        .array_begin()
        .array_end()
        .json(R"({"raw":0})")
        .value("s")
        .array_end()
        .key("c")
        .object_begin()
        .attribute("d", false)
        .object_end()
        .object_end()
        .end_document();
    EXPECT_EQ(out, "{\"a\":1,\"b\":[true,null,{},[],{\"raw\":0},\"s\"],\"c\":{\"d\":false}}\r\n");
}

TEST(JsonWriter, WritesEachIntegerWhole) {
    std::string out;
    // The largest unsigned 64-bit value would be rounded on its way through a double, so the
    // digits must come from the integer itself.
    JsonWriter(out)
        .array_begin()
        .value(std::numeric_limits<std::int64_t>::min())
        .value(std::numeric_limits<std::uint64_t>::max())
        .value(std::int32_t{-2147483647 - 1})
        .value(0u)
        .array_end();
    EXPECT_EQ(out, "[-9223372036854775808,18446744073709551615,-2147483648,0]");
}

// The reports write an array of findings an item a line, and hand their
// text on, the string emptied, after each item.
TEST(JsonWriter, ItemLinesKeepTheirPlaceAcrossTheOwnersFlushes) {
    std::string out;
    std::string flushed;
    JsonWriter json(out);
    json.object_begin().key("items").array_begin(JsonWriter::Layout::item_lines);
    // The text is emptied before each item, so the writer can't learn from it whether a comma is
    // due and has to remember that itself.
    for (int item = 1; item <= 3; ++item) {
        flushed += out;
        out.clear();
        json.object_begin().attribute("n", item).object_end();
    }
    json.array_end().key("none").array_begin(JsonWriter::Layout::item_lines).array_end().object_end();
    // The loop flushes before it writes, so the third item and the closing brackets are still in
    // out.
    flushed += out;
    EXPECT_EQ(flushed, "{\"items\":[\r\n{\"n\":1},\r\n{\"n\":2},\r\n{\"n\":3}\r\n],\"none\":[\r\n]}");
}

}  // namespace
