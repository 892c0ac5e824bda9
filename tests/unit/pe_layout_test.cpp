// The PE reader on images built in code: headers laid out as the format
// allows, and export tables of many names.
#include "pe/pe_image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "many_names_image.h"
#include "pe_reading.h"

namespace {

// A library exporting the one name "MZ", from its export directory in the
// headers, to change field by field.
struct Image : FileBytes {
    explicit Image(std::uint32_t name_count = 1) {
        const ManyNamesImage image = many_names_image(name_count);
        bytes = image.head;
        bytes.resize(static_cast<std::size_t>(image.size), '\0');
    }

    std::size_t nt() const { return u32(0x3c); }
    std::size_t optional() const { return nt() + 24; }
    std::size_t section_table() const { return optional() + u16(nt() + 20); }

    // The section table moved to follow an optional header of `size` bytes;
    // none is left where it was.
    void set_optional_size(std::uint32_t size) {
        const std::size_t length = 40 * u16(nt() + 6);
        const std::string sections = bytes.substr(section_table(), length);
        bytes.replace(section_table(), length, length, '\0');
        bytes.replace(optional() + size, length, sections);
        put16(nt() + 20, size);
    }
};

using Change = std::function<void(Image&)>;

// The 64-bit layout: its directory count and its directories 16 bytes later,
// where the 32-bit layout's are left zero.
void use_pe32_plus_layout(Image& image) {
    const std::size_t o = image.optional();
    const std::string entry = image.bytes.substr(o + 96, 8);
    image.bytes.replace(o + 92, 12, 12, '\0');
    image.put16(o, 0x20b);
    image.set_optional_size(240);
    image.put32(o + 108, 16);
    image.bytes.replace(o + 112, 8, entry);
}

// An optional header of `size` bytes that still counts 16 data directories:
// its size tells which of them it holds.
Change optional_header_of(std::uint32_t size) {
    return [size](Image& image) { image.set_optional_size(size); };
}

// A second section of `file_bytes` bytes in the file, at a file offset past
// the end: of none there, the loader reads nothing, and neither must the
// reader.
Change add_section_past_the_end(std::uint32_t file_bytes) {
    return [file_bytes](Image& image) {
        const std::size_t entry = image.optional() + 96;
        const std::uint32_t moved = 0x1c0;  // the headers' last bytes, zero
        image.bytes.replace(moved, 40, image.bytes.substr(image.u32(entry), 40));
        image.bytes.replace(image.u32(entry), 40, 40, '\0');
        image.put32(entry, moved);
        const std::size_t second = image.section_table() + 40;
        ASSERT_LE(second + 40, moved);
        image.put16(image.nt() + 6, 2);
        image.put32(second + 12, 0x10000);     // address, after the first section
        image.put32(second + 16, file_bytes);  // size in the file
        image.put32(second + 20, 0xfffffff0);  // file offset
    };
}

struct Laid {
    const char* what;
    Change change;
    const char* problem;  // empty: read
    bool is_pe32_i386_dll;
    bool exports;  // whether the reader finds the table's one name
};

class LaidOutImage : public ::testing::TestWithParam<Laid> {};

TEST_P(LaidOutImage, IsReadAsItsHeadersSay) {
    Image image;
    GetParam().change(image);
    const Reading reading = read(image.bytes, {not_exported, "MZ"});
    EXPECT_EQ(reading.problem, GetParam().problem) << GetParam().what;
    EXPECT_EQ(reading.ok, GetParam().problem[0] == '\0') << GetParam().what;
    EXPECT_EQ(reading.image.is_pe32_i386_dll, GetParam().is_pe32_i386_dll) << GetParam().what;
    EXPECT_EQ(reading.found, GetParam().exports ? std::vector<std::string>{"MZ"} : std::vector<std::string>{})
        << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, LaidOutImage,
    ::testing::Values(
        Laid{"as built", [](Image&) {}, "", true, true},
        Laid{"PE32+", use_pe32_plus_layout, "", false, true},
        Laid{"optional header of 104 bytes, room for the export entry alone", optional_header_of(104), "",
             true, true},
        // The export entry's address is there, its size cut off.
        Laid{"optional header of 100 bytes, cut inside the export entry", optional_header_of(100), "", true,
             false},
        Laid{"optional header of 96 bytes, with no room for a data directory", optional_header_of(96), "",
             true, false},
        Laid{"a section of no file bytes at a file offset past the end", add_section_past_the_end(0), "", true,
             true},
        Laid{"a section of 1 file byte at a file offset past the end", add_section_past_the_end(1),
             "section data outside the file", false, false},
        // The section table follows at once, where the magic would be.
        Laid{"optional header size 0", optional_header_of(0), "optional header too small", false, false},
        Laid{"optional header size 1", optional_header_of(1), "optional header too small", false, false}));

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
    const Image image(GetParam().count);
    const Reading reading = read(image.bytes, {not_exported, "MZ"});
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
