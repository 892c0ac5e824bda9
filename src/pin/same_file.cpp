#include "pin/same_file.h"

namespace {

// The text in UTF-16, from the ANSI code page; empty when it does not convert.
std::wstring wide(const std::string& text) {
    const int length = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text.data(),
                                           static_cast<int>(text.size()), nullptr, 0);
    std::wstring converted(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
    if (length <= 0 ||
        MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                            &converted[0], length) != length) {
        return std::wstring();
    }
    return converted;
}

bool same_name(const std::string& first, const std::string& second) {
    const std::wstring a = wide(first);
    const std::wstring b = wide(second);
    return !a.empty() && !b.empty() &&
           CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

bool identify_path(const std::string& path, FileIdentity& identity) {
    // No access asked: a file open for writing elsewhere is identified too.
    const FileHandle file(CreateFileA(path.c_str(), 0,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return file && identify_file(file.get(), identity);
}

}  // namespace

std::string full_path(const std::string& path) {
    std::string full;
    std::size_t name_at = 0;
    return resolve_path(path, full, name_at) ? full : path;
}

bool same_file(const std::string& first, const std::string& second) {
    const std::string a = full_path(first);
    const std::string b = full_path(second);
    if (same_name(a, b)) {
        return true;
    }
    FileIdentity identity_a, identity_b;
    return identify_path(a, identity_a) && identify_path(b, identity_b) && identity_a == identity_b;
}
