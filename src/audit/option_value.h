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
