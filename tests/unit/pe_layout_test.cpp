// The PE reader on images built in code: export tables of many names.
#include "pe/pe_image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "many_names_image.h"
#include "pe_reading.h"

namespace {

constexpr auto most_names = static_cast<std::uint32_t>(most_export_names);

struct ManyNames {
    const char* what;
    std::uint32_t count;
    const char* problem;  // empty: read, every name "MZ"
};

class ManyNamesTable : public ::testing::TestWithParam<ManyNames> {};

// However many names a table has, the reader holds no more than the names it
// is asked for; a table of more names than ordinals can address is refused.
TEST_P(ManyNamesTable, IsReadUpToTheMostNames) {
    const ManyNamesImage image = many_names_image(GetParam().count);
    std::string bytes = image.head;
    bytes.resize(static_cast<std::size_t>(image.size), '\0');
    const Reading reading = read(bytes, {not_exported, "MZ"});
    EXPECT_EQ(reading.problem, GetParam().problem) << GetParam().what;
    EXPECT_EQ(reading.ok, GetParam().problem[0] == '\0') << GetParam().what;
    EXPECT_EQ(reading.found, reading.ok ? std::vector<std::string>{"MZ"} : std::vector<std::string>{})
        << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Counts, ManyNamesTable,
    ::testing::Values(
        ManyNames{"the most names", most_names, ""},
        ManyNames{"one name more", most_names + 1, "more than 65536 export names"},
        // 252 MiB, all in bounds: a reader that kept every name ran out of memory.
        ManyNames{"66 million names", 66000000, "more than 65536 export names"}));

}  // namespace
