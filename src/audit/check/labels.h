// How findings name records and elements, in paths and messages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// "A" in double quotes, as a name stands in a message or a path.
std::string quoted(const std::string& name);

// An element of a list by its name when it has one that is not empty, else by
// its position from 1: `pin "A"`, `pin #3`.
std::string element_label(const char* kind, const std::optional<std::string>& name, std::size_t position);

// The first few of `items`, joined by ", ", and "and N more" for the rest;
// `total` counts the items not kept in `items` too.
std::string first_few(const std::vector<std::string>& items, std::size_t total);

// The pieces one after another, in a string sized once for them.
std::string joined(std::initializer_list<std::string_view> pieces);

// "1 pin", "2 pins": the count and the noun, plural but for one.
std::string counted(std::uint64_t count, const char* noun);

// How many of a list's items first_few() shows.
inline constexpr std::size_t few = 5;

// The pins of a list at these positions (from 1), by element_label(), the
// first few of them.
template <typename Pins>
std::string pin_labels(const Pins& pins, const std::vector<std::size_t>& positions) {
    std::vector<std::string> shown;
    for (std::size_t at = 0; at < positions.size() && at < few; ++at) {
        shown.push_back(element_label("pin", pins[positions[at] - 1].name.value, positions[at]));
    }
    return first_few(shown, positions.size());
}
