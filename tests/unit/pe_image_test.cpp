// The PE reader on the stand-in libraries built in this tree, and on
// hostile files made from their bytes.
#include "pe/pe_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "harness.h"
#include "pe_reading.h"

namespace {

// One name a line; blank lines and those that start with # are skipped. A file that doesn't open
// gives an empty list, which the export table test rules out before it goes on.
std::vector<std::string> listed_exports(const std::string& library) {
    std::ifstream file(build_dir() + "\\tests\\unit\\" + library + "-exports.txt");
    std::vector<std::string> names;
    for (std::string line; std::getline(file, line);) {
        if (!line.empty() && line[0] != '#') {
            names.push_back(line);
        }
    }
    return names;
}

std::vector<std::string> sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

struct Variant {
    const char* variant;
    const char* library;
    std::vector<std::string> removed;
    std::vector<std::string> added;
};

class StandinExportTable : public ::testing::TestWithParam<Variant> {};

// Asked for every listed name, the added ones and one exported nowhere, the
// reader finds exactly those the library exports.
TEST_P(StandinExportTable, HoldsTheListedNamesLessRemovedPlusAdded) {
    const Variant& variant = GetParam();
    const std::vector<std::string> listed = listed_exports(variant.library);
    ASSERT_FALSE(listed.empty());
    std::vector<std::string> wanted = listed;
    wanted.insert(wanted.end(), variant.added.begin(), variant.added.end());
    wanted.push_back(not_exported);
    wanted = sorted(wanted);

    std::vector<std::string> expected = listed;
    for (const std::string& name : variant.removed) {
        const auto found = std::find(expected.begin(), expected.end(), name);
        // A name to remove that isn't in the list stops the test: erase() needs a valid position,
        // and a misspelt name would otherwise go unnoticed.
        ASSERT_NE(found, expected.end()) << name;
        expected.erase(found);
    }
    expected.insert(expected.end(), variant.added.begin(), variant.added.end());

    const std::string library = std::string(variant.library) + ".dll";
    const Reading reading =
        read(read_binary_file(standin_dir(variant.variant) + "\\" + library), wanted);
    ASSERT_TRUE(reading.ok) << variant.variant << ": " << reading.problem;
    EXPECT_TRUE(reading.image.is_pe32_i386_dll);
    EXPECT_EQ(reading.found, sorted(expected)) << variant.variant;
}

// The last variant changes one letter of the loader's decoration, UAG to UAE, so the listed name
// must be reported as absent and the changed one as found.
INSTANTIATE_TEST_SUITE_P(
    Variants, StandinExportTable,
    ::testing::Values(
        Variant{"full", "CellDB40", {}, {}}, Variant{"full", "PartsDB40", {}, {}},
        Variant{"cell-without-pins", "CellDB40", {"?GetPins@CellDB@@UAGJHPAPBHPAH@Z"}, {}},
        Variant{
            "cell-without-enumerator-getter-and-step",
            "CellDB40",
            {"?GetCellEnum@CellDB@@UAGJPAPAUIEnumInt@@@Z", "?Next@EnumCellDBCell@@UAGJKPAHPAK@Z"},
            {}},
        Variant{"parts-without-database-object", "PartsDB40", {"GetPartsDBPtr"}, {}},
        Variant{
            "parts-without-ordinal", "PartsDB40", {"?GetSymPinOrdinal@PartsDB@@UAGJHPAH@Z"}, {}},
        Variant{"cell-redecorated-loader",
                "CellDB40",
                {"?Loader@CellDB@@UAGJPBDH@Z"},
                {"?Loader@CellDB@@UAEJPBDH@Z"}}));

// The tool is a program and not a DLL, so reading succeeds and only the flag is false. It is asked
// for no names.
TEST(PeImageKind, ToolExecutableIsReadButIsNoLibrary) {
    const Reading reading = read(read_binary_file(tool_path()), {});
    ASSERT_TRUE(reading.ok) << reading.problem;
    EXPECT_FALSE(reading.image.is_pe32_i386_dll);
}

// The full CellDB40 stand-in's bytes, to change into other files. Offsets are
// the file's, found through its headers' fixed layout.
struct Standin : FileBytes {
    Standin() : FileBytes{read_binary_file(standin_dir() + "\\CellDB40.dll")} {}

    // The DOS header holds the offset of the PE signature at 0x3c. The offsets below are worked
    // out from the bytes at each call, so a change to one header field moves those that depend on
    // it.
    std::size_t nt() const { return u32(0x3c); }
    // The signature takes 4 bytes and the file header 20.
    std::size_t optional() const { return nt() + 24; }
    // The data directories of a PE32 header start at 96; the first is the export table's, a 4-byte
    // address and a 4-byte size.
    std::size_t export_entry() const { return optional() + 96; }
    std::size_t header_size_field() const { return optional() + 60; }
    std::size_t section_count() const { return u16(nt() + 6); }
    // The size of the optional header stands at nt() + 20, and the section table follows that
    // header directly.
    std::size_t section_table() const { return optional() + u16(nt() + 20); }
    // A section header takes 40 bytes. An index equal to section_count() gives the end of the
    // table, which is used to find the padding behind it.
    std::size_t section(std::size_t index) const { return section_table() + 40 * index; }
    std::size_t section(const std::string& name) const {
        for (std::size_t i = 0; i < section_count(); ++i) {
            // The comparison takes in the zero after the name, so .text doesn't match a longer
            // name that starts with it. This needs a name shorter than the 8-byte field.
            if (bytes.compare(section(i), name.size() + 1, name.c_str(), name.size() + 1) == 0) {
                return section(i);
            }
        }
        // ASSERT can't be used in a function that returns a value, so the failure is recorded and
        // the caller goes on with offset 0.
        ADD_FAILURE() << "no section " << name;
        return 0;
    }
    // Section header fields.
    static std::size_t virtual_size(std::size_t header) { return header + 8; }
    static std::size_t rva(std::size_t header) { return header + 12; }
    static std::size_t raw_size(std::size_t header) { return header + 16; }
    static std::size_t raw_offset(std::size_t header) { return header + 20; }

    // The file offset of an address in .edata, which holds the export
    // directory and its tables.
    std::size_t edata_offset(std::uint32_t address) const {
        const std::size_t edata = section(".edata");
        // For example, with .edata at address 0x5000 and its data at 0x2600 in the file, address
        // 0x5028 lies at 0x2628.
        return u32(raw_offset(edata)) + (address - u32(rva(edata)));
    }
    // Follows the export entry as it stands now, so a change that needs the old directory has to
    // read it before the entry is rewritten.
    std::size_t export_directory() const { return edata_offset(u32(export_entry())); }
    std::size_t name_count_field() const { return export_directory() + 24; }
    std::size_t function_count_field() const { return export_directory() + 20; }
    // This field and the next hold addresses, which edata_offset() turns into file offsets.
    std::size_t name_table_field() const { return export_directory() + 32; }
    std::size_t ordinal_table_field() const { return export_directory() + 36; }
    std::size_t first_name_pointer() const { return edata_offset(u32(name_table_field())); }
};

using Change = std::function<void(Standin&)>;

struct Accepted {
    const char* what;
    Change change;
    bool is_pe32_i386_dll;
    bool has_export_table;  // false: the change leaves none to read
};

class ChangedStandin : public ::testing::TestWithParam<Accepted> {};

TEST_P(ChangedStandin, KeepsItsExportNames) {
    Standin standin;
    GetParam().change(standin);
    const std::vector<std::string> listed = listed_exports("CellDB40");
    const Reading reading = read(standin.bytes, listed);
    ASSERT_TRUE(reading.ok) << GetParam().what << ": " << reading.problem;
    EXPECT_EQ(reading.image.is_pe32_i386_dll, GetParam().is_pe32_i386_dll) << GetParam().what;
    // Compared without sorting: the found names are expected in the list's own order.
    EXPECT_EQ(reading.found, GetParam().has_export_table ? listed : std::vector<std::string>{})
        << GetParam().what;
}

// The 64-bit layout's data directories start 16 bytes later, where the
// 32-bit one has the resource directory's entry, empty here.
void use_pe32_plus_layout(Standin& s) {
    // The entry about to be overwritten has to be empty, or the change would lose data.
    ASSERT_EQ(s.bytes.substr(s.export_entry() + 16, 8), std::string(8, '\0'));
    // The export entry is copied from 96 to 112, where PE32+ has it. The magic number 0x20b set
    // next tells the reader to look there.
    s.bytes.replace(s.export_entry() + 16, 8, s.bytes.substr(s.export_entry(), 8));
    s.put16(s.optional(), 0x20b);
}

// Into the padding after the section table, which the loader maps at address 0.
void move_export_directory_into_headers(Standin& s) {
    const std::size_t slack = (s.section(s.section_count()) + 3) & ~std::size_t{3};
    // The directory's 40 bytes have to end inside the headers and may replace only zeros.
    ASSERT_LE(slack + 40, s.u32(s.header_size_field()));
    ASSERT_EQ(s.bytes.substr(slack, 40), std::string(40, '\0'));
    s.bytes.replace(slack, 40, s.bytes.substr(s.export_directory(), 40));
    // In the headers a file offset and an address are the same number, so slack serves as the
    // address.
    s.put32(s.export_entry(), static_cast<std::uint32_t>(slack));
}

// The headers end where the first section starts, as linkers that align
// sections in the file as in memory write them.
void end_headers_at_first_section(Standin& s) {
    const std::uint32_t first = s.u32(Standin::rva(s.section(0)));
    ASSERT_LE(first, s.bytes.size());
    // Headers that touch the first section don't overlap it: the reader must take an end that
    // equals the next start.
    s.put32(s.header_size_field(), first);
}

// Moves the section table up to the end of an optional header of `size`
// bytes that counts one data directory, the export table's.
Change shrink_optional_header(std::uint32_t size) {
    return [size](Standin& s) {
        // Read before anything changes, because section_table() depends on the header size that is
        // rewritten further down.
        const std::size_t table = s.section_table();
        const std::size_t length = 40 * s.section_count();
        const std::string sections = s.bytes.substr(table, length);
        // The old table is zeroed before the copy is put in, because the new place may overlap the
        // old one. The header size and the directory count at 92 are then set to match.
        s.bytes.replace(table, length, length, '\0');
        s.bytes.replace(s.optional() + size, length, sections);
        s.put16(s.nt() + 20, size);
        s.put32(s.optional() + 92, 1);
    };
}

// With 96 + 8 bytes the one counted directory just fits. With 96 it doesn't, although the count
// still says 1, so the reader has to go by the header's size as well and report no export names.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ChangedStandin,
    ::testing::Values(
        Accepted{"DLL flag cleared",
                 [](Standin& s) { s.put16(s.nt() + 22, s.u16(s.nt() + 22) & ~0x2000u); }, false,
                 true},
        Accepted{"machine x86-64", [](Standin& s) { s.put16(s.nt() + 4, 0x8664); }, false, true},
        Accepted{"PE32+ optional header", use_pe32_plus_layout, false, true},
        Accepted{"export directory moved into the headers", move_export_directory_into_headers,
                 true, true},
        Accepted{"first section where the headers end", end_headers_at_first_section, true, true},
        Accepted{"optional header with one data directory", shrink_optional_header(96 + 8), true,
                 true},
        // Its directory would lie in the section table, which follows at once.
        Accepted{"optional header of 96 bytes, with no room for its one data directory",
                 shrink_optional_header(96), true, false}));

struct Refused {
    const char* what;
    Change change;
    const char* problem;
};

class HostileFile : public ::testing::TestWithParam<Refused> {};

TEST_P(HostileFile, IsRefusedWithItsReason) {
    Standin standin;
    GetParam().change(standin);
    const Reading reading = read(standin.bytes, listed_exports("CellDB40"));
    EXPECT_FALSE(reading.ok) << GetParam().what;
    EXPECT_EQ(reading.problem, GetParam().problem) << GetParam().what;
    // A refusal leaves no half-read result behind: the flag is false and no name is found.
    EXPECT_FALSE(reading.image.is_pe32_i386_dll) << GetParam().what;
    EXPECT_TRUE(reading.found.empty()) << GetParam().what;
}

Change cut_at(std::function<std::size_t(const Standin&)> size) {
    return [size](Standin& s) { s.bytes.resize(size(s)); };
}

Change set32(std::size_t (Standin::*field)() const, std::uint32_t value) {
    return [field, value](Standin& s) { s.put32((s.*field)(), value); };
}

// .bss has addresses but no data in the file, so an address there lies in a section and still has
// no bytes to read.
Change set_to_bss(std::size_t (Standin::*field)() const) {
    return [field](Standin& s) { s.put32((s.*field)(), s.u32(Standin::rva(s.section(".bss")))); };
}

std::size_t last_section_data_end(const Standin& s) {
    const std::size_t last = s.section(s.section_count() - 1);
    return s.u32(Standin::raw_offset(last)) + s.u32(Standin::raw_size(last));
}

void overlap_second_section_with_first(Standin& s) {
    // Both sections now start at the same address, while the reader wants them in ascending order
    // without overlap.
    s.put32(Standin::rva(s.section(1)), s.u32(Standin::rva(s.section(0))));
}

void move_export_directory_across_edata_end(Standin& s) {
    const std::size_t edata = s.section(".edata");
    // The directory takes 40 bytes; starting 20 before the end leaves its second half outside
    // .edata.
    s.put32(s.export_entry(),
            s.u32(Standin::rva(edata)) + s.u32(Standin::virtual_size(edata)) - 20);
}

// The last name's terminator is the last byte of .edata; zeros follow in the
// file, past the section.
void overwrite_last_terminator_in_edata(Standin& s) {
    const std::size_t edata = s.section(".edata");
    // Taken from the virtual size, so that the padding isn't counted as part of the section: the
    // search for a terminator has to stop here.
    const std::size_t end = s.u32(Standin::raw_offset(edata)) + s.u32(Standin::virtual_size(edata));
    ASSERT_EQ(s.bytes[end - 1], '\0');
    s.bytes[end - 1] = 'X';
}

// Stretches the last section to the end of the file, over the symbol table,
// and points the first name at its last bytes, none of them zero.
void put_unterminated_name_at_file_end(Standin& s) {
    const std::size_t last = s.section(s.section_count() - 1);
    const std::size_t start = s.u32(Standin::raw_offset(last));
    s.put32(Standin::raw_size(last), static_cast<std::uint32_t>(s.bytes.size() - start));
    s.put32(Standin::virtual_size(last), 0);  // as long as its data
    s.bytes.replace(s.bytes.size() - 16, 16, 16, 'A');
    // The name's address is the section's address plus the distance from the start of its data to
    // the name, which begins 16 bytes before the end of the file.
    s.put32(s.first_name_pointer(),
            static_cast<std::uint32_t>(s.u32(Standin::rva(last)) + s.bytes.size() - start - 16));
}

// The address table one entry short of the highest ordinal, which then
// equals the function count.
void end_address_table_at_highest_ordinal(Standin& s) {
    const std::size_t ordinals = s.edata_offset(s.u32(s.ordinal_table_field()));
    std::uint32_t highest = 0;
    for (std::size_t i = 0; i < s.u32(s.name_count_field()); ++i) {
        highest = std::max(highest, s.u16(ordinals + 2 * i));
    }
    // Shows that the highest ordinal belongs to the table's last entry. With 5 functions it is 4,
    // and a count of 4 then puts it just out of range.
    ASSERT_EQ(highest + 1, s.u32(s.function_count_field()));
    s.put32(s.function_count_field(), highest);
}

// Nine thousand name pointers at the start of .text, all to one name that
// fills the rest of it; zero ordinals at the start of .rdata.
void share_one_long_name(Standin& s) {
    const std::uint32_t count = 9000;
    const std::size_t text = s.section(".text");
    const std::size_t rdata = s.section(".rdata");
    ASSERT_GE(s.u32(Standin::virtual_size(rdata)), 2 * count);
    const std::uint32_t text_rva = s.u32(Standin::rva(text));
    const std::size_t names = s.u32(Standin::raw_offset(text));
    const std::size_t text_size = s.u32(Standin::virtual_size(text));
    // The pointers take 36000 bytes and leave at least as many for the name. Scanning it anew for
    // each pointer would come to over 300 million bytes, so the reader has to notice the overlap
    // instead.
    ASSERT_GE(text_size, 8 * count);
    for (std::size_t i = 0; i < count; ++i) {
        s.put32(names + 4 * i, text_rva + 4 * count);
    }
    // The last byte is left for the terminator, so the name itself is well formed and the sharing
    // is what gets refused.
    s.bytes.replace(names + 4 * count, text_size - 4 * count - 1, text_size - 4 * count - 1, 'A');
    s.bytes[names + text_size - 1] = '\0';
    s.bytes.replace(s.u32(Standin::raw_offset(rdata)), 2 * count, 2 * count, '\0');
    // The directory is pointed at the new tables last. Its fields lie in .edata, which the writes
    // above leave alone.
    s.put32(s.name_table_field(), text_rva);
    s.put32(s.ordinal_table_field(), s.u32(Standin::rva(rdata)));
    s.put32(s.name_count_field(), count);
}

// Each case has to get past the checks that come before its own. An offset of 0 at 0x3c leads back
// to the DOS header, which lacks the PE signature. A name count of 0x40000000 times 4 bytes is 2
// to the 32nd, which is 0 in 32 bits, so that product must not be cut to 32 bits. The offset
// 0xfffffffe would wrap in the same way once a header's size is added.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostileFile,
    ::testing::Values(
        Refused{"empty file", [](Standin& s) { s.bytes.clear(); }, "not a PE file"},
        Refused{
            "text file",
            [](Standin& s) { s.bytes = "This is a text file, not a 32-bit Windows library.\n"; },
            "not a PE file"},
        Refused{"cut inside the DOS header", cut_at([](const Standin&) { return 0x30; }),
                "truncated DOS header"},
        Refused{"cut after the PE signature", cut_at([](const Standin& s) { return s.nt() + 8; }),
                "truncated headers"},
        Refused{"cut inside the optional header",
                cut_at([](const Standin& s) { return s.optional() + 64; }),
                "truncated optional header"},
        Refused{"cut inside the section table",
                cut_at([](const Standin& s) { return s.section(2) + 10; }), "truncated headers"},
        Refused{"cut inside the export directory",
                cut_at([](const Standin& s) { return s.export_directory() + 20; }),
                "section data outside the file"},
        Refused{"cut inside the last section's data",
                cut_at([](const Standin& s) { return last_section_data_end(s) - 1; }),
                "section data outside the file"},
        Refused{"PE header offset past the end",
                [](Standin& s) { s.put32(0x3c, static_cast<std::uint32_t>(s.bytes.size() - 2)); },
                "PE header offset outside the file"},
        Refused{"PE header offset that wraps", [](Standin& s) { s.put32(0x3c, 0xfffffffe); },
                "PE header offset outside the file"},
        Refused{"PE header offset at the DOS header", [](Standin& s) { s.put32(0x3c, 0); },
                "no PE signature"},
        Refused{"optional header size 1", [](Standin& s) { s.put16(s.nt() + 20, 1); },
                "optional header too small"},
        Refused{"ROM optional header", [](Standin& s) { s.put16(s.optional(), 0x107); },
                "unknown optional header format"},
        Refused{"headers larger than the file", set32(&Standin::header_size_field, 0xffffffff),
                "truncated headers"},
        Refused{"65535 sections", [](Standin& s) { s.put16(s.nt() + 6, 0xffff); },
                "section table outside the file"},
        Refused{"no sections", [](Standin& s) { s.put16(s.nt() + 6, 0); },
                "export directory outside the file"},
        Refused{"second section over the first", overlap_second_section_with_first,
                "sections overlap or are out of order"},
        Refused{"section data past the end",
                [](Standin& s) { s.put32(Standin::raw_offset(s.section(".edata")), 0xfffffe00); },
                "section data outside the file"},
        Refused{"export directory past every section", set32(&Standin::export_entry, 0x7ffffff0),
                "export directory outside the file"},
        Refused{"export directory at the top of the address space",
                set32(&Standin::export_entry, 0xfffffff0), "export directory outside the file"},
        Refused{"export directory in zero-filled .bss", set_to_bss(&Standin::export_entry),
                "export directory outside the file"},
        Refused{"export directory across the end of .edata", move_export_directory_across_edata_end,
                "export directory outside the file"},
        Refused{"4294967295 names", set32(&Standin::name_count_field, 0xffffffff),
                "export name table outside the file"},
        Refused{"a name count whose table size wraps 32 bits",
                set32(&Standin::name_count_field, 0x40000000),
                "export name table outside the file"},
        Refused{"4294967295 functions", set32(&Standin::function_count_field, 0xffffffff),
                "export address table outside the file"},
        Refused{"ordinal table past every section",
                set32(&Standin::ordinal_table_field, 0xffffff00),
                "export ordinal table outside the file"},
        Refused{"ordinals beyond the address table", set32(&Standin::function_count_field, 1),
                "export ordinal out of range"},
        Refused{"an ordinal equal to the function count", end_address_table_at_highest_ordinal,
                "export ordinal out of range"},
        Refused{"name past every section", set32(&Standin::first_name_pointer, 0xffffffff),
                "export name outside the file"},
        Refused{"name in zero-filled .bss", set_to_bss(&Standin::first_name_pointer),
                "export name outside the file"},
        Refused{"name without its terminator at the end of .edata",
                overwrite_last_terminator_in_edata, "unterminated export name"},
        Refused{"name without its terminator at the end of the file",
                put_unterminated_name_at_file_end, "unterminated export name"},
        Refused{"nine thousand names sharing one long string", share_one_long_name,
                "export names overlap"}));

}  // namespace
