/*
 * Decodes one UTF-8 character at a position and looks its code point up in a sorted table of
 * ranges. Failure travels as a length of 0, never as an exception, so a caller tests the length
 * before using the code.
 */
#include "document/format_character.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace {

struct Range {
    std::uint32_t first;
    std::uint32_t last;
};

// In order, apart.
constexpr Range format_ranges[] = {
    {0xAD, 0xAD},       {0x600, 0x605},     {0x61C, 0x61C},     {0x6DD, 0x6DD},   {0x70F, 0x70F},
    {0x890, 0x891},     {0x8E2, 0x8E2},     {0x180E, 0x180E},   {0x200B, 0x200F}, {0x2028, 0x202E},
    {0x2060, 0x2064},   {0x2066, 0x206F},   {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB}, {0x110BD, 0x110BD},
    {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
    {0xE0020, 0xE007F},
};

}  // namespace

bool format_character(std::uint32_t code) {
    // Finds the first range starting past `code`; only the one before it can hold `code`. For
    // 0x604 that is {0x600, 0x605}, a match; 0x606 lands on the same range and fails its `last`.
    const Range* const after = std::upper_bound(std::begin(format_ranges), std::end(format_ranges), code,
                                                [](std::uint32_t value, const Range& range) { return value < range.first; });
    return after != std::begin(format_ranges) && code <= std::prev(after)->last;
}

EncodedFormatCharacter utf8_character_at(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    std::uint32_t code = 0;
    std::uint32_t least = 0;
    if (lead < 0x80) {
        return {lead, 1};
    }
    // C0 and C1 could only begin overlong forms, and F5 upwards only code points past 0x10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, code = lead & 0x1Fu, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code = lead & 0x0Fu, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code = lead & 0x07u, least = 0x10000;
    } else {
        return {};
    }
    // `at` must be below text.size(): the lead byte is read before this check.
    if (text.size() - at < length) {
        return {};
    }
    for (std::size_t next = 1; next < length; ++next) {
        if ((byte(at + next) & 0xC0) != 0x80) {
            return {};
        }
        // E2 80 8B goes 0x2, 0x80, 0x200B.
        code = code << 6 | (byte(at + next) & 0x3Fu);
    }
    // E0 80 80 decodes to 0, below `least` for three bytes, so it is refused as overlong.
    if (code < least || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
        return {};
    }
    return {code, length};
}

EncodedFormatCharacter format_character_at(std::string_view text, std::size_t at) {
    const EncodedFormatCharacter character = utf8_character_at(text, at);
    // A failed decode has code 0, which lies in no range, so it also ends as length 0.
    return format_character(character.code) ? character : EncodedFormatCharacter{};
}

std::string code_point_escape(std::uint32_t code) {
    // Room for the two-character prefix, eight digits and the terminator.
    char escape[12];
    std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(code));
    return escape;
}
