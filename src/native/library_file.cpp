#include "native/library_file.h"

#include <vector>

void FileHandle::reset() noexcept {
    if (handle_ != INVALID_HANDLE_VALUE) {
        CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }
}

namespace {

bool locate_library(const std::string& path, LibraryLocation& location) {
    std::vector<char> full(MAX_PATH);
    char* file_part = nullptr;
    DWORD length = GetFullPathNameA(path.c_str(), static_cast<DWORD>(full.size()), full.data(),
                                    &file_part);
    if (length >= full.size()) {
        // Too small: length is the room needed, terminator included.
        full.resize(length);
        length = GetFullPathNameA(path.c_str(), static_cast<DWORD>(full.size()), full.data(),
                                  &file_part);
    }
    if (length == 0 || length >= full.size() || file_part == nullptr) {
        return false;
    }
    location.file.assign(full.data(), length);
    // The folder without the separator before the file name, but a drive's
    // root keeps it. Only that one byte is looked at: in a double-byte code
    // page a backslash byte can be the second half of a character.
    std::size_t folder_length = static_cast<std::size_t>(file_part - full.data());
    if (folder_length > 1 && full[folder_length - 2] != ':') {
        --folder_length;
    }
    location.folder.assign(full.data(), folder_length);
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
