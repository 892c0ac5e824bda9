// Texts of the documents as an HTML page holds them, in its text, its
// attributes and its inline SVG.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// `text` (UTF-8) escaped for HTML and SVG text and quoted attribute values:
// `&`, `<`, `>`, `"` and `'` as character references; a backslash doubled,
// and what a page may not hold as a character (control characters, C1
// controls, noncharacters, a byte that is not UTF-8) as `\xHH` or `\uHHHH`,
// so that every name shows, and none as markup.
std::string html_text(std::string_view text);

// The `id` of a record's section: `kind` (`cell`, `part`), `-`, and the
// name, each byte but an ASCII letter, digit, `-` and `.` written as `_` and
// its two capital hexadecimal digits; `~k` after it for the k-th section of
// the name, k from 2.
std::string record_anchor(std::string_view kind, std::string_view name, std::uint32_t occurrence);
