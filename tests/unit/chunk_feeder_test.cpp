// The chunk feeder of the JSON readers: the pieces it hands out make up the
// file, and none ends inside a UTF-8 character or a \u escape but at the
// file's end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "document/chunk_feeder.h"
#include "document/document.h"
#include "scratch_folder.h"

namespace {

// The pieces of `text` read in chunks of `chunk_size`, each taken whole.
std::vector<std::string> pieces(const std::string& text, std::size_t chunk_size, const char* cuts = nullptr) {
    const ScratchStream scratch;
    std::FILE* const file = scratch.get();
    std::fwrite(text.data(), 1, text.size(), file);
    std::rewind(file);
    ChunkFeeder chunks(file, "test.json", chunk_size, 0);
    std::vector<std::string> found;
    for (ChunkFeeder::Piece piece = chunks.next(cuts); piece.begin != piece.end; piece = chunks.next(cuts)) {
        EXPECT_EQ(chunks.offset_of(piece.begin), [&] {
            std::size_t size = 0;
            for (const std::string& earlier : found) {
                size += earlier.size();
            }
            return size;
        }());
        found.emplace_back(piece.begin, piece.end);
        chunks.fed(piece.end);
    }
    return found;
}

TEST(ChunkFeeder, HoldsBackACharacterOrAnEscapeThatTheChunkCuts) {
    // Each with where a piece may end inside it: between the escapes of a
    // surrogate pair.
    const std::pair<std::string, std::vector<std::size_t>> cut_texts[] = {
        {"\xC3\xA9", {}},     {"\xE0\xA4\x85", {}}, {"\xEF\xBF\xBD", {}}, {"\xF4\x8F\xBF\xBF", {}},
        {"\\u00e9", {}},      {"\\ud83d\\ude00", {6}}, {"\\\"", {}},
    };
    const std::size_t chunk_size = 64;
    for (const auto& [cut, allowed] : cut_texts) {
        for (std::size_t inside = 1; inside < cut.size(); ++inside) {
            SCOPED_TRACE(cut + " " + std::to_string(inside));
            const std::string before(chunk_size - inside, 'x');
            const std::string text = before + cut + std::string(100, 'y');
            const std::vector<std::string> read = pieces(text, chunk_size);
            std::string whole;
            for (const std::string& piece : read) {
                whole += piece;
                const std::size_t end = whole.size();
                if (end > before.size() && end < before.size() + cut.size()) {
                    EXPECT_NE(std::find(allowed.begin(), allowed.end(), end - before.size()), allowed.end())
                        << "a piece ends " << end - before.size() << " bytes into it";
                }
            }
            EXPECT_EQ(whole, text);
        }
    }
}

TEST(ChunkFeeder, EndsAPieceAfterACutByteAndFeedsACutCharacterAloneAtTheEnd) {
    EXPECT_EQ(pieces("{\"a\":1},{\"b\":2}", 64, "}"), (std::vector<std::string>{"{\"a\":1}", ",{\"b\":2}"}));
    EXPECT_EQ(pieces("ab\xE2\x82", 64), (std::vector<std::string>{"ab", "\xE2\x82"}));
    EXPECT_EQ(pieces("ab\\u00", 64), (std::vector<std::string>{"ab", "\\u00"}));
    EXPECT_EQ(pieces("", 64), std::vector<std::string>{});
}

TEST(ChunkFeeder, AFailedReadIsRefusedWithItsOffset) {
    // An empty file whose stream has failed: a write to a stream open for
    // reading alone fails.
    const std::string path = "chunk_feeder_test_failed.json";
    std::fclose(std::fopen(path.c_str(), "wb"));
    std::FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fputc('x', file), EOF);
    ASSERT_NE(std::ferror(file), 0);
    ChunkFeeder chunks(file, "test.json", 64, 7);
    try {
        chunks.next(nullptr);
        ADD_FAILURE() << "a failed stream was read to its end";
    } catch (const DocumentError& error) {
        EXPECT_EQ(std::string(error.what()), "test.json: read failed at byte 7");
    }
    std::fclose(file);
    std::remove(path.c_str());
}

}  // namespace
