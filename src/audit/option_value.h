#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// Takes the value of the option at `at` (moving `at` onto it); false, with
// the line that says why, when there is none or the option was given before.
inline bool take_option_value(const std::vector<std::string>& arguments, std::size_t& at,
                              std::optional<std::string>& value, std::string& problem) {
    const std::string& option = arguments[at];
    if (value) {
        problem = option + " is given twice";
        return false;
    }
    if (at + 1 == arguments.size()) {
        problem = option + " needs a value";
        return false;
    }
    value = arguments[++at];
    return true;
}

// How many records a page pictures unless --pictures says, and the most it
// may be asked for.
inline constexpr std::size_t default_pictures = 300;
inline constexpr std::size_t most_pictures = 100000;

// The value of --pictures: a decimal count up to most_pictures; false, with
// the line that says why, for anything else.
inline bool picture_count(const std::string& value, std::size_t& count, std::string& problem) {
    std::size_t parsed = 0;
    bool good = !value.empty() && value.size() <= 6;
    for (const char c : value) {
        good = good && c >= '0' && c <= '9';
        parsed = parsed * 10 + static_cast<std::size_t>(c - '0');
    }
    if (!good || parsed > most_pictures) {
        problem = "--pictures takes a number from 0 to " + std::to_string(most_pictures) + ", not " + value;
        return false;
    }
    count = parsed;
    return true;
}
