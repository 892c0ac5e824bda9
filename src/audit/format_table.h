// What the tables of both commands' formats share: a row a format, with its
// `name` and its `kind`, listed in the order of the kinds' enum.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

template <typename Row, std::size_t size>
constexpr bool listed_in_enum_order(const Row (&rows)[size]) {
    for (std::size_t at = 0; at < size; ++at) {
        if (static_cast<std::size_t>(rows[at].kind) != at) {
            return false;
        }
    }
    return true;
}

template <typename Row, std::size_t size>
auto kind_by_name(const Row (&rows)[size], std::string_view name) -> std::optional<decltype(rows[0].kind)> {
    for (const Row& row : rows) {
        if (row.name == name) {
            return row.kind;
        }
    }
    return std::nullopt;
}

// The names for a message: "text, json or html".
template <typename Row, std::size_t size>
std::string names_listed(const Row (&rows)[size]) {
    std::string names;
    for (std::size_t at = 0; at < size; ++at) {
        names += at == 0 ? "" : at + 1 == size ? " or " : ", ";
        names += rows[at].name;
    }
    return names;
}
