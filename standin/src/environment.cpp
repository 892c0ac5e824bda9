/*
 * Reads an environment variable, retrying once with the size the first call asked for.
 */
#include "environment.h"

#include <windows.h>

std::string environment_variable(const char* name) {
    std::string value(MAX_PATH, '\0');
    DWORD length = GetEnvironmentVariableA(name, value.data(), static_cast<DWORD>(value.size()));
    if (length >= value.size()) {
        // Too small: length is the room needed, terminator included.
        value.resize(length);
        length = GetEnvironmentVariableA(name, value.data(), static_cast<DWORD>(value.size()));
    }
    // A value that grew between the two calls no longer fits and gives an empty string.
    value.resize(length < value.size() ? length : 0);
    return value;
}
