/*
 * Resolves paths with one template for both character types. The full_path_name() overloads pick
 * the ANSI or the wide system call from the argument type, resolve() handles buffer size and
 * failure, and absolute() falls back to the path it was given.
 */
#include "system/full_path.h"

#include <windows.h>

#include <vector>

namespace {

DWORD full_path_name(const char* path, DWORD size, char* buffer, char** name) {
    return GetFullPathNameA(path, size, buffer, name);
}

DWORD full_path_name(const wchar_t* path, DWORD size, wchar_t* buffer, wchar_t** name) {
    return GetFullPathNameW(path, size, buffer, name);
}

template <typename Char>
bool resolve(const std::basic_string<Char>& path, std::basic_string<Char>& full, std::size_t& name_at) {
    std::vector<Char> buffer(MAX_PATH);
    Char* name = nullptr;
    DWORD length = full_path_name(path.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), &name);
    // On success the length leaves out the terminator and so stays below the buffer size. A result
    // of 300 characters first returns 301, and the second call, with room for 301, returns 300.
    if (length >= buffer.size()) {
        // Too small: length is the room needed, terminator included.
        buffer.resize(length);
        length = full_path_name(path.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), &name);
    }
    // The second call can still find the buffer too small if the current directory changed in
    // between.
    if (length == 0 || length >= buffer.size()) {
        return false;
    }
    full.assign(buffer.data(), length);
    name_at = name == nullptr ? length : static_cast<std::size_t>(name - buffer.data());
    return true;
}

template <typename Char>
std::basic_string<Char> absolute(const std::basic_string<Char>& path) {
    std::basic_string<Char> full;
    std::size_t name_at = 0;
    return resolve(path, full, name_at) ? full : path;
}

}  // namespace

bool resolve_path(const std::string& path, std::string& full, std::size_t& name_at) {
    return resolve(path, full, name_at);
}

bool resolve_path(const std::wstring& path, std::wstring& full, std::size_t& name_at) {
    return resolve(path, full, name_at);
}

std::string absolute_path(const std::string& path) {
    return absolute(path);
}

std::wstring absolute_path(const std::wstring& path) {
    return absolute(path);
}
