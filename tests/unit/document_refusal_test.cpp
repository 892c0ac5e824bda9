// What the document reader accepts of a hand-written document and what it
// refuses, each refusal with its one line and its offset.
#include "document/reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "scratch_folder.h"

namespace {

using namespace std::string_literals;

const std::string cell_document =
    R"({"mode":"cell","base_unit_hr":0,"base_unit_code":-1,"records":[)"
    R"({"id":-12,"name":"R0603","description":{"hr":0,"value":"Chip \u00e9 x"},"pins":[)"
    R"({"id":1,"name":{"hr":0,"value":"1"},"padstack":{"hr":0,"value":"RECT \"}]"},)"
    R"("location_hr":0,"rotation_hr":0,"rotation_raw":90,"xy_raw":[-775,0]},)"
    R"({"id":2,"name":{"hr":0,"value":"2"},"padstack":{"hr":-2147467259,"value":null},)"
    R"("location_hr":-2147467259,"rotation_hr":0,"rotation_raw":270,"xy_raw":null}]},)"
    "{\"id\":13,\"name\":\"C0805 \xC3\xA9\",\"description\":{\"hr\":-1,\"value\":null},\"pins\":[]}],"
    R"("count":2})";

const std::string parts_document =
    R"({"mode":"parts","records":[{"id":30,"name":"RES","part_name":{"hr":0,"value":"Resistor"},)"
    R"("part_label":{"hr":0,"value":"R"},"top_cell_name":{"hr":0,"value":"R0603"},)"
    R"("bottom_cell_name":{"hr":0,"value":""},"properties":[{"property_id":7,"registry_id":-1,)"
    R"("value_id":41,"name":{"hr":0,"value":"Value"},"text":{"hr":-5,"value":null}}],)"
    R"("symbols":[{"id":5,"name":{"hr":0,"value":"RES"},"pins":[{"id":51,"name":{"hr":0,"value":"A"},)"
    R"("ordinal_hr":0,"ordinal":1},{"id":-52,"name":{"hr":-1,"value":null},"ordinal_hr":-1,"ordinal":-1}]}]}],)"
    R"("count":1})";

std::size_t at(const std::string& document, const std::string& marker) {
    const std::size_t found = document.find(marker);
    EXPECT_NE(found, std::string::npos) << marker;
    return found;
}

std::string replaced(std::string document, const std::string& from, const std::string& to) {
    document.replace(at(document, from), from.size(), to);
    return document;
}

class ReaderTest : public ScratchTest {
protected:
    // Reads the document whole, in the mode it says, and gives the error's
    // line, or "" when it was read to its end.
    std::string refusal(const std::string& document) {
        const std::string path = write_file("doc.json", document);
        std::FILE* file = std::fopen(path.c_str(), "rb");
        std::string line;
        try {
            DocumentReader reader(file, "doc.json");
            Cell cell;
            Part part;
            if (reader.head().mode == DocumentMode::cell) {
                while (reader.next(cell)) {
                }
            } else {
                while (reader.next(part)) {
                }
            }
        } catch (const DocumentError& error) {
            line = error.what();
            EXPECT_EQ(line, line.substr(0, line.find('\n')));
        }
        std::fclose(file);
        return line;
    }
};

std::string refused(const std::string& reason, std::size_t offset) {
    return "doc.json: " + reason + " at byte " + std::to_string(offset);
}

const std::string mark_advice =
    ": complib-dump writes none; remove the file's first 3 bytes (EF BB BF), or write the document again with "
    "cmd.exe's >";
const std::string utf16_advice =
    ": the document is UTF-8 as complib-dump writes it, which Windows PowerShell 5's > re-encodes; write it byte for "
    "byte with cmd.exe's > or PowerShell 7.4's";
const std::string database_advice =
    ": a database or another file, not a document; dump the library with complib-dump first";

std::string cut_short(std::size_t offset) {
    return refused("document cut short", offset) + ": the dump did not complete";
}

TEST_F(ReaderTest, ReadsTheValuesOfEachMember) {
    const std::string path = write_file("doc.json", cell_document + "\r\n");
    std::FILE* file = std::fopen(path.c_str(), "rb");
    DocumentReader reader(file, "doc.json");
    EXPECT_EQ(reader.head().mode, DocumentMode::cell);
    EXPECT_EQ(reader.head().base_unit_code, -1);
    Cell cell;
    ASSERT_TRUE(reader.next(cell));
    EXPECT_EQ(reader.record_begin(), at(cell_document, "{\"id\":-12"));
    EXPECT_EQ(reader.record_end(), at(cell_document, ",{\"id\":13"));
    EXPECT_EQ(cell.id, -12);
    EXPECT_EQ(cell.description.value, std::optional<std::string>("Chip \xC3\xA9 x"));
    ASSERT_EQ(cell.pins.size(), 2u);
    EXPECT_EQ(cell.pins[0].padstack.value, std::optional<std::string>("RECT \"}]"));
    EXPECT_EQ(cell.pins[0].rotation_raw, 90);
    EXPECT_EQ(cell.pins[0].xy_raw, std::make_optional(std::make_pair(-775, 0)));
    EXPECT_EQ(cell.pins[1].padstack.hr, -2147467259);
    EXPECT_EQ(cell.pins[1].padstack.value, std::nullopt);
    EXPECT_EQ(cell.pins[1].xy_raw, std::nullopt);
    ASSERT_TRUE(reader.next(cell));
    EXPECT_EQ(cell.name, "C0805 \xC3\xA9");
    EXPECT_EQ(cell.description.hr, -1);
    EXPECT_EQ(cell.description.value, std::nullopt);
    EXPECT_TRUE(cell.pins.empty());
    EXPECT_FALSE(reader.next(cell));
    EXPECT_EQ(reader.count(), 2u);
    std::fclose(file);

    const std::string parts_path = write_file("parts.json", parts_document + "\n");
    file = std::fopen(parts_path.c_str(), "rb");
    DocumentReader parts(file, "parts.json");
    Part part;
    ASSERT_TRUE(parts.next(part));
    EXPECT_EQ(part.bottom_cell_name.value, std::optional<std::string>(""));
    ASSERT_EQ(part.properties.size(), 1u);
    EXPECT_EQ(part.properties[0].registry_id, -1);
    EXPECT_EQ(part.properties[0].value_id, 41);
    EXPECT_EQ(part.properties[0].text.hr, -5);
    ASSERT_EQ(part.symbols.size(), 1u);
    ASSERT_EQ(part.symbols[0].pins.size(), 2u);
    EXPECT_EQ(part.symbols[0].pins[1].id, -52);
    EXPECT_EQ(part.symbols[0].pins[1].name.value, std::nullopt);
    EXPECT_EQ(part.symbols[0].pins[1].ordinal, -1);
    EXPECT_FALSE(parts.next(part));
    EXPECT_EQ(parts.count(), 1u);
    std::fclose(file);
}

TEST_F(ReaderTest, AcceptsTheLineEndsAndWhitespaceOfJson) {
    for (const char* end : {"", "\n", "\r\n"}) {
        EXPECT_EQ(refusal(cell_document + end), "") << end;
        EXPECT_EQ(refusal(parts_document + end), "") << end;
    }
    EXPECT_EQ(refusal(replaced(replaced(cell_document, ":[{\"id\":1,", " : [ {\n\t\"id\" : 1 ,"),
                               "]},{\"id\":13", "]} \r\n, {\"id\":13")),
              "");
}

// Space before a record's last "]": the record still ends at its "}", and
// the next begins after it.
TEST_F(ReaderTest, ARecordEndsAtItsBraceAfterSpace) {
    const std::string cells = replaced(cell_document, "\"xy_raw\":null}]},", "\"xy_raw\":null} \n] },");
    std::FILE* file = std::fopen(write_file("doc.json", cells).c_str(), "rb");
    DocumentReader reader(file, "doc.json");
    Cell cell;
    ASSERT_TRUE(reader.next(cell));
    EXPECT_EQ(reader.record_end(), at(cells, ",{\"id\":13"));
    EXPECT_EQ(cell.pins.size(), 2u);
    ASSERT_TRUE(reader.next(cell));
    EXPECT_EQ(cell.id, 13);
    EXPECT_FALSE(reader.next(cell));
    std::fclose(file);

    const std::string parts = replaced(parts_document, "\"ordinal\":-1}]}]}]", "\"ordinal\":-1}]}\t]\r\n}]");
    file = std::fopen(write_file("doc.json", parts).c_str(), "rb");
    DocumentReader parts_reader(file, "doc.json");
    Part part;
    ASSERT_TRUE(parts_reader.next(part));
    EXPECT_EQ(parts_reader.record_end(), at(parts, "],\"count\""));
    EXPECT_EQ(part.symbols.size(), 1u);
    EXPECT_FALSE(parts_reader.next(part));
    std::fclose(file);
}

// A record's braces are found from the last key before them whose place the
// parser tells; keys written with escapes it tells from a buffer of its own,
// and texts hold braces and quotes: the records still begin and end at their
// braces, read whole or by their keys.
TEST_F(ReaderTest, ARecordEndsAtItsBraceAfterKeysWithEscapes) {
    const std::string cells = replaced(
        replaced(cell_document, "\"xy_raw\":null}]},", "\"xy\\u005fraw\":null}]},"),
        "{\"hr\":-1,\"value\":null},\"pins\":[]}]", "{\"hr\":0,\"value\":\"{a}\\\"}\\\\\"},\"\\u0070ins\":[]}]");
    const std::string parts =
        replaced(replaced(parts_document, "\"ordinal\":-1}", "\"\\u006Frdinal\":-1}"),
                 "{\"id\":-52,\"name\":{\"hr\":-1,\"value\":null}", "{\"id\":-52,\"name\":{\"hr\":0,\"value\":\"}\\\"{\"}");
    const struct {
        std::string document;
        std::vector<std::string> records;  // how each record begins
        std::string after_last;
    } documents[] = {
        {cells, {"{\"id\":-12", "{\"id\":13"}, "],\"count\""},
        {parts, {"{\"id\":30"}, "],\"count\""},
    };
    for (const auto& document : documents) {
        SCOPED_TRACE(document.document);
        std::vector<std::size_t> braces;
        for (const std::string& record : document.records) {
            braces.push_back(at(document.document, record));
        }
        braces.push_back(at(document.document, document.after_last) - 1);
        const std::string path = write_file("doc.json", document.document);
        for (const bool keys_alone : {false, true}) {
            std::FILE* file = std::fopen(path.c_str(), "rb");
            DocumentReader reader(file, "doc.json");
            Cell cell;
            Part part;
            RecordKey key;
            for (std::size_t i = 0; i + 1 < braces.size(); ++i) {
                const bool read = keys_alone                                      ? reader.next(key)
                                  : reader.head().mode == DocumentMode::cell ? reader.next(cell)
                                                                                  : reader.next(part);
                ASSERT_TRUE(read);
                EXPECT_EQ(reader.record_begin(), braces[i]);
                EXPECT_EQ(reader.record_end(), i + 2 < braces.size() ? braces[i + 1] - 1 : braces[i + 1] + 1);
            }
            EXPECT_FALSE(keys_alone ? reader.next(key) : reader.head().mode == DocumentMode::cell ? reader.next(cell)
                                                                                                 : reader.next(part));
            std::fclose(file);
        }
    }
    EXPECT_EQ(refusal(cells), "");
    EXPECT_EQ(refusal(parts), "");
}

// The reader takes the file in 64 KiB chunks: wherever a chunk ends about a
// record's last bytes and the next record's first, each record's place and
// digest are those of its bytes. The first record, longer than a chunk, is
// read again whole too.
TEST_F(ReaderTest, ARecordsPlaceHoldsWhereverAChunkEnds) {
    const std::string head = cell_document.substr(0, at(cell_document, "[") + 1);
    const std::string first_end = "\"xy_raw\":null}]}";
    std::string records = cell_document.substr(head.size());
    records = replaced(records, "Chip \\u00e9 x", std::string(65536 - head.size() - at(records, first_end) - 40, 'x'));
    const std::size_t first_close = at(records, first_end) + first_end.size() - 1;
    for (std::size_t space = 0; space < 60; ++space) {
        SCOPED_TRACE(space);
        const std::string document = head + std::string(space, ' ') + records + "\n";
        const std::size_t begins[] = {at(document, "{\"id\":-12"), at(document, "{\"id\":13")};
        const std::size_t ends[] = {head.size() + space + first_close + 1, at(document, "],\"count\"")};
        std::FILE* file = std::fopen(write_file("doc.json", document).c_str(), "rb");
        DocumentReader reader(file, "doc.json", RecordDigests::taken);
        RecordKey key;
        for (std::size_t i = 0; i < 2; ++i) {
            ASSERT_TRUE(reader.next(key));
            EXPECT_EQ(reader.record_begin(), begins[i]);
            EXPECT_EQ(reader.record_end(), ends[i]);
            EXPECT_EQ(reader.record_digest(), digest_of(document.data() + begins[i], document.data() + ends[i]));
            Cell whole;
            reader.last_record(whole);
            EXPECT_EQ(whole.id, key.id);
            EXPECT_EQ(whole.pins.size(), i == 0 ? 2u : 0u);
        }
        EXPECT_FALSE(reader.next(key));
        std::fclose(file);
    }
}

// A character that a chunk's end cuts is held back for the next chunk, with
// the text after it longer than the parser's buffer for texts, wherever the
// cut falls in the character.
TEST_F(ReaderTest, ACharacterCutByAChunksEndIsReadWhole) {
    const std::string marker = "Chip \\u00e9 x";
    // Of each length, and the first and last leads of 3 and 4 bytes.
    const std::string character[] = {"\xC3\xA9",     "\xE2\x82\xAC",     "\xF0\x9F\x98\x80",
                                     "\xE0\xA0\x80", "\xEF\xBF\xBD", "\xF4\x8F\xBF\xBF"};
    for (const std::string& cut : character) {
        for (std::size_t inside = 1; inside < cut.size(); ++inside) {
            const std::size_t before = 65536 - inside - at(cell_document, marker);
            const std::string text = std::string(before, 'x') + cut + std::string(5000, 'y');
            const std::string document = replaced(cell_document, marker, text);
            std::FILE* file = std::fopen(write_file("doc.json", document).c_str(), "rb");
            DocumentReader reader(file, "doc.json");
            Cell cell;
            ASSERT_TRUE(reader.next(cell));
            EXPECT_EQ(cell.description.value, std::optional<std::string>(text)) << cut.size() << " " << inside;
            EXPECT_EQ(reader.record_end(), at(document, ",{\"id\":13"));
            ASSERT_TRUE(reader.next(cell));
            EXPECT_EQ(cell.id, 13);
            EXPECT_FALSE(reader.next(cell));
            std::fclose(file);
        }
    }
}

// Nor does a chunk's end leave the parser inside a \u escape or a surrogate
// pair: the text after it longer than the parser's buffer for texts, read
// whole and as a record alone (in chunks of its own), wherever the cut falls.
TEST_F(ReaderTest, AnEscapeCutByAChunksEndIsReadWhole) {
    const std::string marker = "Chip \\u00e9 x";
    const std::pair<std::string, std::string> escapes[] = {
        {"\\u00e9", "\xC3\xA9"}, {"\\u20ac", "\xE2\x82\xAC"}, {"\\ud83d\\ude00", "\xF0\x9F\x98\x80"}};
    const std::size_t record = at(cell_document, "{\"id\":-12");
    for (const auto& [escape, character] : escapes) {
        for (std::size_t inside = 1; inside < escape.size(); ++inside) {
            for (const std::size_t chunk_end : {std::size_t{65536}, record + 4096}) {
                SCOPED_TRACE(escape + " " + std::to_string(inside) + " " + std::to_string(chunk_end));
                const std::size_t before = chunk_end - inside - at(cell_document, marker);
                const std::string text = std::string(before, 'x') + character + std::string(5000, 'y');
                const std::string document =
                    replaced(cell_document, marker, std::string(before, 'x') + escape + std::string(5000, 'y'));
                ASSERT_EQ(document.substr(chunk_end - inside, inside), escape.substr(0, inside));
                std::FILE* file = std::fopen(write_file("doc.json", document).c_str(), "rb");
                DocumentReader reader(file, "doc.json");
                Cell cell;
                ASSERT_TRUE(reader.next(cell));
                EXPECT_EQ(cell.description.value, std::optional<std::string>(text));
                EXPECT_EQ(reader.record_end(), at(document, ",{\"id\":13"));
                EXPECT_EQ(read_cell_at(file, "doc.json", record).description.value, std::optional<std::string>(text));
                std::fclose(file);
            }
        }
    }
}

TEST_F(ReaderTest, RefusesWhatIsNotAWholeDocument) {
    const std::string& d = cell_document;
    const std::string& p = parts_document;
    struct Case {
        std::string document;
        std::string line;
    };
    const std::string colour = replaced(d, "\"padstack\":{\"hr\":0", "\"colour\":{\"hr\":0");
    const std::string accented = replaced(d, "\"padstack\":{\"hr\":0", "\"colour \xC3\xA9\":{\"hr\":0");
    const std::string escaped = replaced(d, "\"padstack\":{\"hr\":0", R"("a\"b\\c\u0001":{"hr":0)");
    const std::string swapped = replaced(d, "{\"id\":-12,\"name\":\"R0603\",", "{\"name\":\"R0603\",\"id\":-12,");
    const std::string no_value = replaced(d, "{\"hr\":0,\"value\":\"1\"}", "{\"hr\":0}");
    const std::string no_count = replaced(d, "],\"count\":2}", "]}");
    const std::vector<Case> cases = {
        {replaced(d, "\"id\":-12,", "\"id\":-12,,"), refused("not JSON", at(d, "\"id\":-12,") + 9)},
        // What a file that is no document, or a document re-encoded, begins with.
        {"\xEF\xBB\xBF" + d, refused("a UTF-8 byte order mark", 0) + mark_advice},
        {"\xFF\xFE{\0\"\0"s, refused("UTF-16 text", 0) + utf16_advice},
        {"\xFE\xFF\0{\0\""s, refused("UTF-16 text", 0) + utf16_advice},
        {"{\0\"\0m\0"s, refused("UTF-16 text", 0) + utf16_advice},
        {"\0{\0\"\0m"s, refused("UTF-16 text", 0) + utf16_advice},
        {"# cells\nrecords 1\n", refused("not JSON", 0) + database_advice},
        {"\x80\x01", refused("not UTF-8", 0) + database_advice},
        {"\0\0\0"s, refused("not JSON", 0) + database_advice},
        // Further in, the same bytes are only what they are.
        {" \xEF\xBB\xBF" + d, refused("not JSON", 1)},
        {" # cells", refused("not JSON", 1)},
        {" {\0"s, refused("not JSON", 2)},
        {"{#\0"s, refused("not JSON", 1)},
        {replaced(d, "\"cell\"", "\"\xEF\xBB\xBF\0"s), refused("not JSON", at(d, "\"cell\"") + 4)},
        {"", cut_short(0)},
        {replaced(d, "R0603", "R06\xFF"), refused("not UTF-8", at(d, "R0603") + 3)},
        {replaced(d, "R0603", "R\xC0\xAF"), refused("not UTF-8", at(d, "R0603") + 1)},
        {replaced(d, "R0603", "R\xED\xA0\x80"), refused("not UTF-8", at(d, "R0603") + 1)},
        {replaced(d, "R0603", "R060\xC3"), refused("not UTF-8", at(d, "R0603") + 4)},
        {"[" + d + "]", refused("not a complib-dump document", 0)},
        {R"({"records":[],"count":0})", refused("not a complib-dump document", 9)},
        {replaced(d, "\"cell\"", "\"cells\""), refused("not a complib-dump document", 14)},
        {replaced(d, "\"cell\"", "7"), refused("not a complib-dump document", 9)},
        {colour, refused("unexpected member \"colour\"", at(colour, "\"colour\"") + 7)},
        // A key of the expected key's length with other bytes: a short one, one of four to
        // eight bytes, a longer one with the expected key's middle.
        {replaced(d, "{\"id\":-12,", "{\"ix\":-12,"), refused("unexpected member \"ix\"", at(d, "{\"id\":-12,") + 4)},
        {replaced(d, "\"padstack\":{\"hr\":0", "\"padstace\":{\"hr\":0"),
         refused("unexpected member \"padstace\"", at(d, "\"padstack\":{\"hr\":0") + 9)},
        {replaced(d, "\"rotation_raw\":90", "\"Xotation_raw\":90"),
         refused("unexpected member \"Xotation_raw\"", at(d, "\"rotation_raw\":90") + 13)},
        {accented, refused("unexpected member \"colour \xC3\xA9\"", at(accented, "\":{\"hr\":0,\"value\":\"RECT"))},
        {escaped, refused("unexpected member \"a\\\"b\\\\c\\u0001\"", at(escaped, "\":{\"hr\":0,\"value\":\"RECT"))},
        {swapped, refused("member \"name\" out of order: \"id\" comes first", at(swapped, "{\"name\"") + 6)},
        {no_value, refused("member \"value\" missing", at(no_value, "{\"hr\":0}") + 7)},
        {replaced(d, "\"count\":2}", "\"count\":2,\"extra\":1}"),
         refused("unexpected member \"extra\"", at(d, "\"count\":2}") + 16)},
        // A repeated last key, of a record, of a getter and of the document.
        {replaced(d, "\"pins\":[]}", "\"pins\":[],\"pins\":[]}"),
         refused("unexpected member \"pins\"", at(d, "\"pins\":[]}") + 15)},
        {replaced(d, "{\"hr\":0,\"value\":\"1\"}", "{\"hr\":0,\"value\":\"1\",\"value\":\"1\"}"),
         refused("unexpected member \"value\"", at(d, "{\"hr\":0,\"value\":\"1\"}") + 26)},
        {replaced(d, "\"count\":2}", "\"count\":2,\"count\":2}"),
         refused("unexpected member \"count\"", at(d, "\"count\":2}") + 16)},
        {replaced(d, "\"rotation_raw\":90", "\"rotation_raw\":\"90\""),
         refused("member \"rotation_raw\" of the wrong type", at(d, "\"rotation_raw\":90") + 18)},
        {replaced(d, "\"location_hr\":0", "\"location_hr\":true"),
         refused("member \"location_hr\" of the wrong type", at(d, "\"location_hr\":0") + 14)},
        {replaced(d, "\"name\":\"R0603\"", "\"name\":null"),
         refused("member \"name\" of the wrong type", at(d, "\"name\":\"R0603\"") + 7)},
        {replaced(d, "\"pins\":[]", "\"pins\":{}"), refused("member \"pins\" of the wrong type", at(d, "\"pins\":[]") + 7)},
        {replaced(d, "\"pins\":[]", "\"pins\":[1]"), refused("member \"pins\" of the wrong type", at(d, "\"pins\":[]") + 9)},
        {replaced(d, "[-775,0]", "[-775,0,1]"), refused("member \"xy_raw\" of the wrong type", at(d, "[-775,0]") + 9)},
        {replaced(d, "[-775,0]", "[-775]"), refused("member \"xy_raw\" of the wrong type", at(d, "[-775,0]") + 5)},
        {replaced(d, "[-775,0]", "[-775,\"0\"]"), refused("member \"xy_raw\" of the wrong type", at(d, "[-775,0]") + 8)},
        {replaced(d, "\"id\":-12", "\"id\":2147483648"), refused("member \"id\" of the wrong type", at(d, "\"id\":-12") + 15)},
        {replaced(d, "\"id\":-12", "\"id\":-2147483649"), refused("member \"id\" of the wrong type", at(d, "\"id\":-12") + 16)},
        {replaced(d, "\"id\":-12", "\"id\":18446744073709551616"),
         refused("member \"id\" of the wrong type", at(d, "\"id\":-12") + 25)},
        {replaced(d, "\"rotation_raw\":90", "\"rotation_raw\":90.0"),
         refused("member \"rotation_raw\" of the wrong type", at(d, "\"rotation_raw\":90") + 19)},
        {replaced(d, "\"rotation_raw\":90", "\"rotation_raw\":9e1"),
         refused("member \"rotation_raw\" of the wrong type", at(d, "\"rotation_raw\":90") + 18)},
        {replaced(d, "\"count\":2", "\"count\":-2"), refused("member \"count\" of the wrong type", at(d, "\"count\":2") + 10)},
        {replaced(d, "{\"hr\":-1,\"value\":null}", "{\"hr\":-1,\"value\":\"x\"}"),
         refused("member \"value\" not null with a negative \"hr\"", at(d, "{\"hr\":-1,\"value\":null}") + 19)},
        {replaced(d, "{\"hr\":0,\"value\":\"1\"}", "{\"hr\":0,\"value\":null}"),
         refused("member \"value\" null with a non-negative \"hr\"", at(d, "{\"hr\":0,\"value\":\"1\"}") + 16)},
        {replaced(d, "\"count\":2", "\"count\":3"), cut_short(at(d, "\"count\":2") + 9)},
        {replaced(d, "\"count\":2", "\"count\":1"), cut_short(at(d, "\"count\":2") + 9)},
        {no_count, cut_short(no_count.size() - 1)},
        {d + " ", refused("data after the document", d.size())},
        {d + "\r", refused("data after the document", d.size())},
        {d + "\n\n", refused("data after the document", d.size() + 1)},
        {d + "\r\n{}", refused("data after the document", d.size() + 2)},
        {replaced(p, "\"ordinal\":1", "\"ordinal\":1.5"), refused("member \"ordinal\" of the wrong type", at(p, "\"ordinal\":1") + 13)},
        {replaced(p, "\"symbols\":[{", "\"symbols\":[[{"), refused("member \"symbols\" of the wrong type", at(p, "\"symbols\":[{") + 11)},
        {replaced(p, "\"registry_id\":-1,", ""), refused("member \"value_id\" out of order: \"registry_id\" comes first",
                                                           at(p, "\"registry_id\"") + 9)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(refusal(c.document), c.line) << c.document;
    }
}

TEST_F(ReaderTest, FindsASequenceThatIsNotUtf8AcrossTheReadersChunks) {
    // The reader reads 64 KiB at a time: these bytes stand at the end of
    // the first chunk and the start of the second.
    const std::size_t chunk = 64 * 1024;
    const std::size_t name = at(cell_document, "R0603");
    const auto with_name_ending = [&](const std::string& bytes) {
        return replaced(cell_document, "R0603", std::string(chunk - 1 - name, 'a') + bytes);
    };
    EXPECT_EQ(refusal(with_name_ending("\xC3")), refused("not UTF-8", chunk - 1));
    EXPECT_EQ(refusal(with_name_ending("\xE2\x82x")), refused("not UTF-8", chunk - 1));
    EXPECT_EQ(refusal(with_name_ending("\xF0\x9F\x98")), refused("not UTF-8", chunk - 1));
    const std::string whole = replaced(cell_document, "R0603", std::string(chunk - 2 - name, 'a') + "\xC3\xA9\x01");
    EXPECT_EQ(refusal(whole), refused("not JSON", chunk));
    EXPECT_EQ(refusal(replaced(whole, "\x01", "")), "");
}

// A key longer than any member's is refused at its opening quote, wherever
// the reader's 64 KiB chunks end about it.
TEST_F(ReaderTest, PointsAtTheOpeningQuoteOfAKeyTooLong) {
    const std::size_t chunk = 64 * 1024;
    std::string escapes;
    for (int i = 0; i < 70; ++i) {
        escapes += "\\u006b";
    }
    const std::string keys[] = {std::string(65, 'k'), std::string(70000, 'k'), escapes, "\\\"" + std::string(70, 'k')};
    for (const std::string& key : keys) {
        const std::string with_key = replaced(cell_document, "\"padstack\"", "\"" + key + "\"");
        const std::size_t quote = at(with_key, "\"" + key + "\"");
        for (const std::size_t quote_at : {quote, chunk - 64, chunk - 30, chunk - 3, chunk - 1, chunk}) {
            SCOPED_TRACE(key.substr(0, 10) + " " + std::to_string(quote_at));
            const std::string document = replaced(with_key, "R0603", std::string(5 + quote_at - quote, 'a'));
            ASSERT_EQ(document.substr(quote_at, 2), "\"" + key.substr(0, 1));
            EXPECT_EQ(refusal(document), refused("unexpected member", quote_at));
        }
    }
}

TEST_F(ReaderTest, ADocumentThatEndsAnywhereIsCutShortAtItsEnd) {
    for (const std::string& document : {cell_document, parts_document}) {
        for (std::size_t size = 0; size < document.size(); ++size) {
            ASSERT_EQ(refusal(document.substr(0, size)), cut_short(size)) << document.substr(0, size);
        }
    }
}

TEST_F(ReaderTest, RefusesMoreThanTheDumpEverWrites) {
    const std::string record = R"({"id":1,"name":"","description":{"hr":0,"value":""},"pins":[]})";
    std::string many = R"({"mode":"cell","base_unit_hr":0,"base_unit_code":1,"records":[)" + record;
    for (int i = 1; i < 100001; ++i) {
        many += "," + record;
    }
    const std::size_t last = many.size() - record.size();
    many += R"(],"count":100001})";
    EXPECT_EQ(refusal(many), refused("an array of more than 100000 elements", last));

    const std::string long_text(std::size_t{1} << 20, 'x');
    EXPECT_EQ(refusal(replaced(cell_document, "R0603", long_text + "y")),
              refused("a text longer than 1048576 bytes", at(cell_document, "R0603") + long_text.size() + 1));
}

TEST_F(ReaderTest, NamesAByteOrderMarkWhereTheReadingStarts) {
    // As from standard input that an earlier reader has read into.
    const std::string path = write_file("doc.json", "head\xEF\xBB\xBF" + cell_document);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_EQ(std::fseek(file, 4, SEEK_SET), 0);
    try {
        DocumentReader(file, "doc.json").head();
        ADD_FAILURE() << "read a document after a byte order mark";
    } catch (const DocumentError& error) {
        EXPECT_EQ(std::string(error.what()), refused("a UTF-8 byte order mark", 4) + mark_advice);
    }
    std::fclose(file);
}

TEST_F(ReaderTest, RefusesADocumentOfTheOtherModeOnce) {
    struct {
        const std::string& document;
        bool as_cells;
        const char* line;
    } cases[] = {
        {parts_document, true, "doc.json: a parts document at byte 8: a cell document is needed"},
        {cell_document, false, "doc.json: a cell document at byte 8: a parts document is needed"},
    };
    for (const auto& c : cases) {
        const std::string path = write_file("doc.json", c.document);
        std::FILE* file = std::fopen(path.c_str(), "rb");
        DocumentReader reader(file, "doc.json");
        Cell cell;
        Part part;
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                c.as_cells ? reader.next(cell) : reader.next(part);
                ADD_FAILURE() << "read a record of the other mode";
            } catch (const DocumentError& error) {
                EXPECT_EQ(std::string(error.what()), c.line);
                EXPECT_EQ(error.offset(), 8u);
            }
        }
        std::fclose(file);
    }
}

// The records of a chunk are queued as they were asked for: whole, or their
// keys alone; a reader asked both ways would hand out what it never built.
TEST_F(ReaderTest, ReadsRecordsWholeOrByKeysNotBoth) {
    std::FILE* file = std::fopen(write_file("doc.json", cell_document).c_str(), "rb");
    DocumentReader reader(file, "doc.json");
    Cell cell;
    RecordKey key;
    ASSERT_TRUE(reader.next(cell));
    EXPECT_THROW(reader.next(key), std::logic_error);
    ASSERT_TRUE(reader.next(cell));
    EXPECT_EQ(cell.id, 13);
    std::fclose(file);
}

TEST_F(ReaderTest, ReadsOneRecordAtAnOffset) {
    const std::string path = write_file("doc.json", cell_document);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    const Cell second = read_cell_at(file, "doc.json", at(cell_document, "{\"id\":13"));
    EXPECT_EQ(second.id, 13);
    EXPECT_EQ(second.name, "C0805 \xC3\xA9");
    const Cell first = read_cell_at(file, "doc.json", at(cell_document, "{\"id\":-12"));
    EXPECT_EQ(first.pins.size(), 2u);
    try {
        read_cell_at(file, "doc.json", at(cell_document, "[{\"id\":1,"));
        ADD_FAILURE() << "read a record where there is none";
    } catch (const DocumentError& error) {
        EXPECT_EQ(std::string(error.what()), refused("not a complib-dump document", at(cell_document, "[{\"id\":1,")));
    }
    // Where no record begins, a byte is only what it is: the file's first
    // bytes say nothing of what it is.
    try {
        read_cell_at(file, "doc.json", at(cell_document, ",{\"id\":13"));
        ADD_FAILURE() << "read a record at a comma";
    } catch (const DocumentError& error) {
        EXPECT_EQ(std::string(error.what()), refused("not JSON", at(cell_document, ",{\"id\":13")));
    }
    try {
        read_part_at(file, "doc.json", at(cell_document, "{\"id\":13"));
        ADD_FAILURE() << "read a cell as a part";
    } catch (const DocumentError& error) {
        EXPECT_EQ(std::string(error.what()),
                  refused("unexpected member \"description\"",
                          at(cell_document, "\"description\":{\"hr\":-1") + 12));
    }
    std::fclose(file);
}

}  // namespace
