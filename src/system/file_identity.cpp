#include "system/file_identity.h"

bool operator==(const FileIdentity& first, const FileIdentity& second) {
    return first.volume_serial == second.volume_serial && first.index_high == second.index_high &&
           first.index_low == second.index_low;
}

bool identify_file(HANDLE file, FileIdentity& identity) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file, &info)) {
        return false;
    }
    identity = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
    return true;
}

bool identify_path(const std::wstring& path, FileIdentity& identity) {
    // No access asked: a file open for writing elsewhere is identified too.
    const HANDLE file = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    const bool identified = identify_file(file, identity);
    CloseHandle(file);
    return identified;
}

std::wstring absolute_path(const std::wstring& path) {
    // The room needed, terminator included.
    const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    std::wstring full(size, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), size, &full[0], nullptr);
    if (length == 0 || length >= size) {
        return path;
    }
    full.resize(length);
    return full;
}

bool same_file(const std::wstring& first, const std::wstring& second) {
    const std::wstring a = absolute_path(first);
    const std::wstring b = absolute_path(second);
    if (CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
        CSTR_EQUAL) {
        return true;
    }
    FileIdentity identity_a, identity_b;
    return identify_path(a, identity_a) && identify_path(b, identity_b) && identity_a == identity_b;
}
