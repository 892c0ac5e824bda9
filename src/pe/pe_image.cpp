/*
 * Parses a PE file held in memory, without loading it, to learn whether it is a 32-bit x86 DLL and
 * which of the wanted names it exports. The headers and section table become an ordered list of
 * regions, and the addresses in the export directory are translated through that list into file
 * offsets. A broken rule at any stage throws Malformed, which read_pe_image catches and turns into
 * a reason and a false result.
 */
#include "pe/pe_image.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string_view>
#include <utility>

namespace {

// Wide enough that no sum of 32-bit fields read from the file overflows.
using Offset = std::uint64_t;

constexpr std::uint32_t pe_signature = 0x00004550;  // "PE\0\0"
constexpr std::uint32_t machine_i386 = 0x14c;
constexpr std::uint32_t magic_pe32 = 0x10b;
constexpr std::uint32_t magic_pe32_plus = 0x20b;
constexpr std::uint32_t file_is_dll = 0x2000;
constexpr Offset section_header_size = 40;
constexpr Offset export_directory_size = 40;

// The reason points to a string literal, so it is still valid after the stack has unwound.
struct Malformed {
    const char* reason;
};

[[noreturn]] void fail(const char* reason) { throw Malformed{reason}; }

struct File {
    const unsigned char* bytes;
    Offset size;

    bool holds(Offset offset, Offset length) const {
        // Subtracting after the first test avoids a sum that could wrap. In a file of 100 bytes,
        // offset 98 with length 4 fails because only 2 bytes remain.
        return offset <= size && length <= size - offset;
    }
    // Does no bounds check: callers establish the range first. The 32-bit unsigned result lets a
    // byte be shifted left by 24 without touching a sign bit.
    std::uint32_t byte(Offset offset) const { return bytes[static_cast<std::size_t>(offset)]; }
    std::uint32_t u16(Offset offset, const char* reason) const {
        if (!holds(offset, 2)) {
            fail(reason);
        }
        return byte(offset) | byte(offset + 1) << 8;
    }
    std::uint32_t u32(Offset offset, const char* reason) const {
        if (!holds(offset, 4)) {
            fail(reason);
        }
        return byte(offset) | byte(offset + 1) << 8 | byte(offset + 2) << 16 |
               byte(offset + 3) << 24;
    }
};

// A run of addresses of the loaded image, and the file bytes behind its start.
struct Region {
    Offset rva;
    Offset virtual_size;
    Offset file_offset;
    Offset file_size;  // the loader fills the rest of the run with zeros
};

// Where some bytes of the image are in the file, and where the file bytes of
// their region end.
struct Location {
    Offset offset;
    Offset region_end;
};

struct Headers {
    bool is_pe32_i386_dll;
    std::uint32_t export_rva;     // 0 when there is no export directory
    std::vector<Region> regions;  // the headers, then the sections, ascending and apart
};

// The `length` bytes at `rva` must lie in the file bytes of one region.
Location locate(const std::vector<Region>& regions, Offset rva, Offset length, const char* reason) {
    // Finds the first region that starts beyond the address, so the one before it is the only
    // candidate. With regions at 0, 0x1000 and 0x3000, address 0x1800 falls to the second, 0x800
    // bytes in.
    const auto after =
        std::upper_bound(regions.begin(), regions.end(), rva,
                         [](Offset address, const Region& region) { return address < region.rva; });
    // The first region, the headers', starts at address 0.
    const Region& region = *std::prev(after);
    const Offset into = rva - region.rva;
    // This also refuses addresses in a gap between regions or in a zero-filled tail, since neither
    // has bytes in the file.
    if (into > region.file_size || length > region.file_size - into) {
        fail(reason);
    }
    return {region.file_offset + into, region.file_offset + region.file_size};
}

void read_sections(const File& file, Offset table, Offset count, std::vector<Region>& regions) {
    const char* const outside = "section table outside the file";
    // The count comes from a 16-bit field, so the product stays small, and this one test covers
    // the whole table.
    if (!file.holds(table, count * section_header_size)) {
        fail(outside);
    }
    for (Offset entry = table; entry < table + count * section_header_size;
         entry += section_header_size) {
        const Offset virtual_size = file.u32(entry + 8, outside);
        const Offset rva = file.u32(entry + 12, outside);
        const Offset raw_size = file.u32(entry + 16, outside);
        const Offset raw_offset = file.u32(entry + 20, outside);
        // A section with a virtual size of 0 takes its raw size as its extent.
        const Offset extent = virtual_size != 0 ? virtual_size : raw_size;
        // Without raw data the offset is not checked, because no byte will be read through it.
        if (raw_size != 0 && !file.holds(raw_offset, raw_size)) {
            fail("section data outside the file");
        }
        // The caller must have put the headers' region in the list already. This reference is used
        // only before the push_back below, which may move the elements.
        const Region& previous = regions.back();
        // The binary search in locate depends on this order. Regions may touch: one at 0x1000 of
        // size 0x800 allows the next at 0x1800.
        if (rva < previous.rva + previous.virtual_size) {
            fail("sections overlap or are out of order");
        }
        // With a virtual size of 0x1234 and 0x1400 raw bytes, only 0x1234 count, as the rest is
        // padding outside the run. With 0x200 raw bytes, only those can be located.
        regions.push_back({rva, extent, raw_offset, std::min(raw_size, extent)});
    }
}

Headers read_headers(const File& file) {
    if (file.size < 2 || file.byte(0) != 'M' || file.byte(1) != 'Z') {
        fail("not a PE file");
    }
    const Offset nt = file.u32(0x3c, "truncated DOS header");
    if (!file.holds(nt, 4)) {
        fail("PE header offset outside the file");
    }
    if (file.u32(nt, "truncated headers") != pe_signature) {
        fail("no PE signature");
    }
    const std::uint32_t machine = file.u16(nt + 4, "truncated headers");
    const Offset section_count = file.u16(nt + 6, "truncated headers");
    const Offset optional_size = file.u16(nt + 20, "truncated headers");
    const std::uint32_t characteristics = file.u16(nt + 22, "truncated headers");

    // The 4-byte signature and the 20-byte file header come first.
    const Offset optional = nt + 24;
    if (!file.holds(optional, optional_size)) {
        fail("truncated optional header");
    }
    if (optional_size < 2) {
        fail("optional header too small");
    }
    const std::uint32_t magic = file.u16(optional, "truncated optional header");
    if (magic != magic_pe32 && magic != magic_pe32_plus) {
        fail("unknown optional header format");
    }
    // The data directories start here, and the 4 bytes just before them hold their count, at
    // offset 92 or 108.
    const Offset directories = magic == magic_pe32 ? 96 : 112;
    if (optional_size < directories) {
        fail("optional header too small");
    }
    const Offset directory_count =
        file.u32(optional + directories - 4, "truncated optional header");
    // The export entry is the first directory and takes 8 bytes. Both the count and the header's
    // size must cover it; otherwise the image is taken to have no exports.
    const bool has_export_entry = directory_count >= 1 && optional_size >= directories + 8;

    Headers headers{};
    headers.is_pe32_i386_dll =
        magic == magic_pe32 && machine == machine_i386 && (characteristics & file_is_dll) != 0;
    headers.export_rva =
        has_export_entry ? file.u32(optional + directories, "truncated optional header") : 0;

    // The loader maps the headers at address 0, below the first section.
    const Offset header_size = file.u32(optional + 60, "truncated optional header");
    if (header_size > file.size) {
        fail("truncated headers");
    }
    // This must go in before the sections: read_sections compares the first of them with it, and
    // locate relies on a region at address 0.
    headers.regions.push_back({0, header_size, 0, header_size});
    read_sections(file, optional + optional_size, section_count, headers.regions);
    return headers;
}

// The wanted names in sorted order, each with its place among the wanted.
class WantedNames {
public:
    // The entries are views into the caller's strings, which must outlive this object and stay
    // unchanged.
    explicit WantedNames(const std::vector<std::string>& names) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            sorted_.emplace_back(names[i], i);
        }
        std::sort(sorted_.begin(), sorted_.end());
    }

    // Marks every wanted name equal to `name` as exported.
    void mark(std::string_view name, std::vector<bool>& exported) const {
        // Wanted names "b", "a", "b" are sorted as (a, 1), (b, 0), (b, 2), so an exported "b"
        // marks places 0 and 2.
        const auto [first, last] = std::equal_range(sorted_.begin(), sorted_.end(), name, Order{});
        for (auto entry = first; entry != last; ++entry) {
            exported[entry->second] = true;
        }
    }

private:
    using Entry = std::pair<std::string_view, std::size_t>;
    // The search compares entry with name and name with entry, hence two forms. Both ignore the
    // place, so duplicates count as equal.
    struct Order {
        bool operator()(const Entry& entry, std::string_view name) const { return entry.first < name; }
        bool operator()(std::string_view name, const Entry& entry) const { return name < entry.first; }
    };
    std::vector<Entry> sorted_;
};

void read_export_names(const File& file, const Headers& headers, const WantedNames& wanted,
                       std::vector<bool>& exported) {
    // Having no export directory is no error; every wanted name simply stays unmarked.
    if (headers.export_rva == 0) {
        return;
    }
    const auto& regions = headers.regions;
    const char* const outside = "export directory outside the file";
    const Offset directory =
        locate(regions, headers.export_rva, export_directory_size, outside).offset;
    const Offset function_count = file.u32(directory + 20, outside);
    const Offset name_count = file.u32(directory + 24, outside);
    if (function_count != 0) {
        // Only the bounds matter here, so the location is dropped; the function addresses
        // themselves are not read.
        locate(regions, file.u32(directory + 28, outside), function_count * 4,
               "export address table outside the file");
    }
    // A library may export by ordinal alone, and then it has no name tables to locate.
    if (name_count == 0) {
        return;
    }
    const Offset names = locate(regions, file.u32(directory + 32, outside), name_count * 4,
                                "export name table outside the file")
                             .offset;
    const Offset ordinals = locate(regions, file.u32(directory + 36, outside), name_count * 2,
                                   "export ordinal table outside the file")
                                .offset;
    static_assert(most_export_names == 65536, "the reason below names the bound");
    if (name_count > most_export_names) {
        fail("more than 65536 export names");
    }

    // Each name is stored on its own, so together they fit in the file; the
    // bound keeps names that share bytes from costing more than linear time.
    Offset unclaimed = file.size;
    for (Offset i = 0; i < name_count; ++i) {
        // The table holds indexes into the address table, counted from 0 without the ordinal base,
        // so the function count itself is already out of range.
        if (file.u16(ordinals + 2 * i, "export ordinal table outside the file") >= function_count) {
            fail("export ordinal out of range");
        }
        const Offset name_rva = file.u32(names + 4 * i, "export name table outside the file");
        const Location name = locate(regions, name_rva, 1, "export name outside the file");
        // The scan stops at the region's end or when the unclaimed bytes run out, whichever comes
        // first. With 10 bytes unclaimed and 50 left in the region, it covers 10.
        const Offset limit = std::min(name.region_end, name.offset + unclaimed);
        const char* const text = reinterpret_cast<const char*>(file.bytes);
        const char* const begin = text + static_cast<std::size_t>(name.offset);
        const char* const stop = text + static_cast<std::size_t>(limit);
        const char* const end = std::find(begin, stop, '\0');
        if (end == stop) {
            // Reaching the region's end means the terminator is missing. Stopping sooner means the
            // names together need more bytes than the file has, so some must share them.
            fail(limit == name.region_end ? "unterminated export name" : "export names overlap");
        }
        wanted.mark(std::string_view(begin, static_cast<std::size_t>(end - begin)), exported);
        // The 1 is for the terminator. It was found before the limit, so the subtraction cannot go
        // below zero.
        unclaimed -= static_cast<Offset>(end - begin) + 1;
    }
}

}  // namespace

bool read_pe_image(const unsigned char* bytes, std::size_t size,
                   const std::vector<std::string>& wanted, PeImage& image, std::string& problem) {
    image = PeImage{};
    // Sized before parsing, so that there is one flag for each wanted name whether or not the file
    // can be read.
    image.exported.assign(wanted.size(), false);
    problem.clear();
    try {
        const File file{bytes, size};
        const Headers headers = read_headers(file);
        read_export_names(file, headers, WantedNames(wanted), image.exported);
        // Set only after the exports have been read, so a file that fails there does not pass as a
        // DLL.
        image.is_pe32_i386_dll = headers.is_pe32_i386_dll;
        return true;
    } catch (const Malformed& malformed) {
        // Names read before the fault may already be marked, so the flags are cleared again.
        image.exported.assign(wanted.size(), false);
        problem = malformed.reason;
        return false;
    }
}
