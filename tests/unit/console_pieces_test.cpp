// The document reaches a console in pieces that Windows 7 and 8 take.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "dump_output/output.h"

namespace {

// What a console is handed: every byte once, in order, in pieces no larger
// than asked, and nothing after a piece it refused.
struct Pieces {
    std::size_t count;
    std::size_t refused_piece;  // 0: none refused
    std::vector<std::size_t> sizes;
};

class WriteInPieces : public ::testing::TestWithParam<Pieces> {};

TEST_P(WriteInPieces, HandsOnEveryByteInBoundedPieces) {
    std::string bytes(GetParam().count, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>(i * 7);
    }
    std::vector<std::size_t> sizes;
    std::string taken;
    const bool all = write_in_pieces(bytes.data(), bytes.size(), console_piece_size,
                                     [&](const char* piece, std::size_t size) {
                                         sizes.push_back(size);
                                         if (sizes.size() == GetParam().refused_piece) {
                                             return false;
                                         }
                                         taken.append(piece, size);
                                         return true;
                                     });
    EXPECT_EQ(sizes, GetParam().sizes);
    EXPECT_EQ(all, GetParam().refused_piece == 0);
    if (all) {
        EXPECT_EQ(taken, bytes);
    }
}

INSTANTIATE_TEST_SUITE_P(
    ConsoleWrites, WriteInPieces,
    ::testing::Values(Pieces{0, 0, {}}, Pieces{1, 0, {1}}, Pieces{32768, 0, {32768}},
                      Pieces{32769, 0, {32768, 1}},
                      Pieces{262144, 0, {32768, 32768, 32768, 32768, 32768, 32768, 32768, 32768}},
                      Pieces{100000, 2, {32768, 32768}}));

}  // namespace
