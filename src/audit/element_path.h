// How a path names an element of a record, in the diff and in the check.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The element's kind and its name as a JSON string, `pin "1"`, or `pin null`
// when its getter failed; then ` #k` when the name does not name it alone:
// `k` counts the elements of that kind and name in the list, from 1.
std::string element_label(std::string_view kind, const std::optional<std::string>& name, bool ambiguous,
                          std::uint32_t occurrence);

// The elements of that kind and name, every one: `pin "1"`, as a finding about
// a name that several elements share names them.
std::string elements_named(std::string_view kind, std::string_view name);
