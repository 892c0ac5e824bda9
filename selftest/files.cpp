/*
 * Wraps the Win32 file calls behind functions that report failure by their return value and never
 * throw on a failed system call themselves. Locating the program, probing and reading files stand
 * apart from one another; making a scratch folder and removing a tree form a pair, the second
 * undoing the first with whatever was put inside meanwhile. No state is kept between calls.
 */
#include "files.h"

#include <windows.h>

#include <vector>

#include "system/full_path.h"

std::string own_folder() {
    std::vector<char> path(MAX_PATH);
    DWORD length = 0;
    // A path cut short fills the buffer: try again with more room.
    while ((length = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()))) ==
           path.size()) {
        path.resize(path.size() * 2);
    }
    std::string full;
    std::size_t name_at = 0;
    // name_at must be above 0 here, since the return below subtracts 1 from it and would wrap
    // round. With C:\kit\selftest.exe and name_at 7, six characters are kept: C:\kit.
    if (length == 0 || !resolve_path(std::string(path.data(), length), full, name_at) || name_at == 0) {
        return ".";
    }
    return full.substr(0, name_at - 1);
}

bool file_exists(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    // The failure value has every bit set, the directory bit included, so it is ruled out by name
    // first. A folder counts as no file.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool read_file(const std::string& path, std::string& bytes) {
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    LARGE_INTEGER size{};
    // Sizes of 1 GiB and up are refused, so what is left to read always fits the DWORD that
    // ReadFile takes.
    bool ok = GetFileSizeEx(file, &size) && size.QuadPart < (LONGLONG{1} << 30);
    bytes.assign(ok ? static_cast<std::size_t>(size.QuadPart) : 0, '\0');
    std::size_t taken = 0;
    // ReadFile may deliver less than asked, so the loop goes on from `taken`. A count of 0 before
    // the end means the file shrank after its size was read; it ends the loop as a failure. An
    // empty file skips the loop and succeeds.
    while (ok && taken < bytes.size()) {
        DWORD count = 0;
        ok = ReadFile(file, &bytes[taken], static_cast<DWORD>(bytes.size() - taken), &count, nullptr) &&
             count != 0;
        taken += count;
    }
    CloseHandle(file);
    return ok;
}

bool make_scratch_folder(std::string& folder) {
    char buffer[MAX_PATH + 1];
    const DWORD length = GetTempPathA(sizeof buffer, buffer);
    // GetTempPathA returns 0 on failure and the size it needs when the buffer is too small; both
    // become an empty string here. A good result ends in a backslash, so the name is appended
    // directly.
    const std::string temp(buffer, length <= MAX_PATH ? length : 0);
    // A folder left by an earlier run under the same process id is not reused.
    for (unsigned attempt = 0; !temp.empty() && attempt < 100; ++attempt) {
        folder = temp + "complib-selftest-" + std::to_string(GetCurrentProcessId()) + "-" +
                 std::to_string(attempt);
        if (CreateDirectoryA(folder.c_str(), nullptr)) {
            return true;
        }
        // Only a name already taken is worth another number; any other error would meet the next
        // name too.
        if (GetLastError() != ERROR_ALREADY_EXISTS) {
            break;
        }
    }
    folder = temp.empty() ? "(none: TEMP and TMP name no folder)" : temp;
    return false;
}

bool remove_tree(const std::string& folder) {
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    bool ok = true;
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = found.cFileName;
            if (name == "." || name == "..") {
                continue;
            }
            const std::string path = folder + "\\" + name;
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
                // The removal stands before `&& ok`, so an earlier failure does not stop the rest
                // from being removed.
                ok = remove_tree(path) && ok;
            } else if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
                ok = RemoveDirectoryA(path.c_str()) && ok;  // a link: not what it points at
            } else {
                // DeleteFileA refuses a read-only file, so its attributes are reset first.
                SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                ok = DeleteFileA(path.c_str()) && ok;
            }
        } while (FindNextFileA(search, &found));
        // The search holds a handle on the folder, which has to be closed before the folder itself
        // can go.
        FindClose(search);
    }
    return RemoveDirectoryA(folder.c_str()) && ok;
}
