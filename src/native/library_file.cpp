#include "native/library_file.h"

#include <vector>

void FileHandle::reset() noexcept {
    if (handle_ != INVALID_HANDLE_VALUE) {
        CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }
}

bool resolve_path(const std::string& path, std::string& full, std::size_t& name_at) {
    std::vector<char> buffer(MAX_PATH);
    char* name = nullptr;
    DWORD length = GetFullPathNameA(path.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(),
                                    &name);
    if (length >= buffer.size()) {
        // Too small: length is the room needed, terminator included.
        buffer.resize(length);
        length = GetFullPathNameA(path.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(),
                                  &name);
    }
    if (length == 0 || length >= buffer.size()) {
        return false;
    }
    full.assign(buffer.data(), length);
    name_at = name == nullptr ? length : static_cast<std::size_t>(name - buffer.data());
    return true;
}

namespace {

bool locate_library(const std::string& path, LibraryLocation& location) {
    std::size_t name_at = 0;
    if (!resolve_path(path, location.file, name_at) || name_at == location.file.size()) {
        return false;
    }
    // The folder without the separator before the file name, but a drive's
    // root keeps it. Only that one byte is looked at: in a double-byte code
    // page a backslash byte can be the second half of a character.
    std::size_t folder_length = name_at;
    if (folder_length > 1 && location.file[folder_length - 2] != ':') {
        --folder_length;
    }
    location.folder.assign(location.file, 0, folder_length);
    return true;
}

}  // namespace

FileHandle open_library_file(const std::string& path, LibraryLocation& location) {
    if (!locate_library(path, location)) {
        return FileHandle(INVALID_HANDLE_VALUE);
    }
    return FileHandle(CreateFileA(location.file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN,
                                  nullptr));
}
