// What the tables of both commands' formats share: a row a format, with its
// `name` and its `kind`, listed in the order of the kinds' enum.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

template <typename Row, std::size_t size>
constexpr bool listed_in_enum_order(const Row (&rows)[size]) {
    for (std::size_t at = 0; at < size; ++at) {
        if (static_cast<std::size_t>(rows[at].kind) != at) {
            return false;
        }
    }
    return true;
}

// The formats' names, in the table's order, for the options' table.
template <typename Row, std::size_t size>
std::vector<std::string_view> names_of(const Row (&rows)[size]) {
    std::vector<std::string_view> names;
    for (const Row& row : rows) {
        names.push_back(row.name);
    }
    return names;
}
