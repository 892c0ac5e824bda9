/*
 * Decides whether two paths or handles mean one file, trying the cheaper evidence first.
 * same_file() compares the absolute names, and only when they differ opens the second path and
 * lets match_path() open the first. Both handles then go to match_files(), which compares volume
 * and index, or the longer ids when either identity cannot be read.
 */
#include "system/file_identity.h"

#include <cstring>

#include "system/full_path.h"

namespace {

// Opened with no access asked: a file open for writing elsewhere is
// identified too.
HANDLE open_to_identify(const std::wstring& path) {
    // Without FILE_FLAG_BACKUP_SEMANTICS CreateFileW would not open a folder.
    return CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

}  // namespace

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

FileMatch match_files(HANDLE first, HANDLE second) {
    FileIdentity identity_a, identity_b;
    if (identify_file(first, identity_a) && identify_file(second, identity_b)) {
        return identity_a == identity_b ? FileMatch::same : FileMatch::different;
    }
    FILE_ID_INFO id_a{}, id_b{};
    if (!GetFileInformationByHandleEx(first, FileIdInfo, &id_a, sizeof id_a) ||
        !GetFileInformationByHandleEx(second, FileIdInfo, &id_b, sizeof id_b)) {
        return FileMatch::unknown;
    }
    // Different ids settle it without the volumes. Equal ids do not, since two volumes can each
    // have a file with the same id.
    if (std::memcmp(&id_a.FileId, &id_b.FileId, sizeof id_a.FileId) != 0) {
        return FileMatch::different;
    }
    // Wine gives 0 for the volume of a handle without a name.
    if (id_a.VolumeSerialNumber == 0 || id_b.VolumeSerialNumber == 0) {
        return FileMatch::unknown;
    }
    return id_a.VolumeSerialNumber == id_b.VolumeSerialNumber ? FileMatch::same : FileMatch::different;
}

FileMatch match_path(const std::wstring& path, HANDLE file) {
    const HANDLE named = open_to_identify(path);
    if (named == INVALID_HANDLE_VALUE) {
        return FileMatch::different;
    }
    const FileMatch match = match_files(named, file);
    CloseHandle(named);
    return match;
}

bool same_file(const std::wstring& first, const std::wstring& second) {
    const std::wstring a = absolute_path(first);
    const std::wstring b = absolute_path(second);
    if (CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
        CSTR_EQUAL) {
        return true;
    }
    // This handle stays open until match_path() is done, so the file's index cannot pass to
    // another file during the comparison.
    const HANDLE file = open_to_identify(b);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    const FileMatch match = match_path(a, file);
    CloseHandle(file);
    // Only a proven difference gives false here; unknown counts as the same file.
    return match != FileMatch::different;
}
