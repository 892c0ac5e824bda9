// The absolute form of a path, as the system resolves it against the
// current directory (a drive's own for "D:name"), of any length, "." and
// ".." resolved by the system, which knows where a double-byte character's
// second byte is no backslash: one resolution for names in UTF-16 and in
// the ANSI code page.
#pragma once

#include <cstddef>
#include <string>

// The absolute form of `path`, and where its last part starts (the form's
// length when it ends in a separator). False when it cannot be resolved.
bool resolve_path(const std::string& path, std::string& full, std::size_t& name_at);
bool resolve_path(const std::wstring& path, std::wstring& full, std::size_t& name_at);

// The absolute form of `path`; `path` as given when it cannot be resolved
// (opening it then says why).
std::string absolute_path(const std::string& path);
std::wstring absolute_path(const std::wstring& path);
