// The characters that change how the text around them is shown rather than
// show themselves: Unicode's format characters (general category Cf, as of
// Unicode 15.1; the bidirectional controls, the zero-width ones and the
// tags among them) and the line and paragraph separators U+2028 and U+2029.
// A name holding one can read as another name, on a page or in a terminal:
// what a person reads shows each as its code point.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

bool format_character(std::uint32_t code);

// A format character encoded in UTF-8: its code point and the length of its
// bytes; a length of 0 for none.
struct EncodedFormatCharacter {
    std::uint32_t code = 0;
    std::size_t length = 0;
};

// The character whose well-formed UTF-8, one to four bytes, starts at `at`;
// a length of 0 for bytes that are not UTF-8 (a stray continuation byte, an
// overlong form, a surrogate, a code point past U+10FFFF, a character cut
// short).
EncodedFormatCharacter utf8_character_at(std::string_view text, std::size_t at);

// The format character whose UTF-8 (well formed) starts at `at`, if one does.
EncodedFormatCharacter format_character_at(std::string_view text, std::size_t at);

// A code point as the texts for a person show one they cannot: \uHHHH, in
// capital hexadecimal digits, four or more.
std::string code_point_escape(std::uint32_t code);
