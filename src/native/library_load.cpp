/*
 * Loads a library through a path derived from an already open handle, then checks that the loader
 * mapped that same file. The handle gives both the final path and the identity to compare with.
 * The file's folder must join the DLL search before the load, because the library's own imports
 * are resolved during it. Afterwards the path the module reports is opened and identified, and a
 * mismatch unloads the module.
 */
#include "native/library_load.h"

#include <cwchar>
#include <vector>

#include "native/library_file.h"
#include "system/dll_search.h"

namespace {

constexpr wchar_t long_path_prefix[] = L"\\\\?\\";
constexpr wchar_t long_unc_prefix[] = L"\\\\?\\UNC\\";

bool starts_with(const std::wstring& text, const wchar_t* prefix) {
    return text.compare(0, std::wcslen(prefix), prefix) == 0;
}

// The file the loader mapped for the module, identified by opening the path
// it reports.
bool identify_module_file(HMODULE module, FileIdentity& identity) {
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            return false;
        }
        // A result equal to the buffer size means the path was cut short, so only a smaller one is
        // complete. The buffer doubles from 260 characters up to 33280, the first size past
        // 0x8000, before giving up.
        if (length < path.size()) {
            break;
        }
        if (path.size() >= 0x8000) {
            return false;
        }
        path.resize(path.size() * 2);
    }
    // No read or write access is requested and all sharing is allowed, so this does not conflict
    // with the handle the caller still holds.
    const FileHandle file(CreateFileW(path.data(), 0,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return file && identify_file(file.get(), identity);
}

}  // namespace

std::wstring plain_dos_path(const std::wstring& path) {
    std::wstring plain;
    if (starts_with(path, long_unc_prefix)) {
        // For example, "\\?\UNC\server\share\a.dll" becomes "\\server\share\a.dll".
        plain = L"\\\\" + path.substr(std::wcslen(long_unc_prefix));
    } else if (starts_with(path, long_path_prefix) && path.size() >= 7 && path[5] == L':' &&
               path[6] == L'\\') {
        plain = path.substr(std::wcslen(long_path_prefix));
    } else {
        return path;
    }
    // MAX_PATH counts the terminator, so the plain form may have at most 259 characters; a longer
    // one keeps its prefix.
    return plain.size() < MAX_PATH ? plain : path;
}

bool final_path_of(HANDLE file, std::wstring& path) {
    // A volume without a drive letter has no DOS path; its GUID path loads too.
    for (const DWORD volume : {VOLUME_NAME_DOS, VOLUME_NAME_GUID}) {
        const DWORD flags = FILE_NAME_NORMALIZED | volume;
        std::vector<wchar_t> buffer(MAX_PATH);
        DWORD length = GetFinalPathNameByHandleW(file, buffer.data(),
                                                 static_cast<DWORD>(buffer.size()), flags);
        if (length >= buffer.size()) {
            // Too small: length is the room needed, terminator included.
            buffer.resize(length);
            length = GetFinalPathNameByHandleW(file, buffer.data(),
                                               static_cast<DWORD>(buffer.size()), flags);
        }
        // On success the length leaves out the terminator and is below the buffer size. If the
        // path grew between the two calls, this fails and the next form of name is tried.
        if (length != 0 && length < buffer.size()) {
            path = plain_dos_path(std::wstring(buffer.data(), length));
            return true;
        }
    }
    return false;
}

std::wstring folder_of(const std::wstring& file) {
    const std::size_t separator = file.find_last_of(L'\\');
    if (separator == std::wstring::npos) {
        return L"";
    }
    // "C:\name", "\\?\C:\name": a colon comes only after a drive letter.
    const bool at_root = separator >= 1 && file[separator - 1] == L':';
    // "C:\a.dll" gives "C:\", while "C:\lib\a.dll" gives "C:\lib".
    return file.substr(0, at_root ? separator + 1 : separator);
}

LibraryLoad load_held_library(HANDLE file, ModuleGuard& module, LibraryLoader load) {
    std::wstring path;
    FileIdentity held;
    if (!final_path_of(file, path) || !identify_file(file, held)) {
        return LibraryLoad::failed;
    }
    add_dll_folder(folder_of(path).c_str());
    module.reset(load(path.c_str()));
    if (!module) {
        return LibraryLoad::failed;
    }
    FileIdentity loaded;
    // A module that cannot be identified is treated like a mismatch and freed.
    if (!identify_module_file(module.get(), loaded) || !(loaded == held)) {
        module.reset();
        return LibraryLoad::not_the_held_file;
    }
    return LibraryLoad::loaded;
}
