/*
 * Turns a folder and a library entry into a path, and opens the file there under a handle that
 * closes itself. The composed path keeps the caller's spelling; it is resolved only when the file
 * is opened, and the caller gets back the full path used.
 */
#include "native/library_file.h"

#include "system/full_path.h"

void FileHandle::reset() noexcept {
    if (handle_ != INVALID_HANDLE_VALUE) {
        CloseHandle(handle_);
        // Cleared so that the destructor, which calls this again, does not close the same handle
        // twice.
        handle_ = INVALID_HANDLE_VALUE;
    }
}

namespace {

bool is_separator(char byte) {
    return byte == '\\' || byte == '/';
}

// Whether the folder's last character is a separator, read character by
// character: in a double-byte code page a backslash byte can be the second
// half of a character.
bool ends_in_separator(const std::string& folder) {
    bool separator = false;
    for (std::size_t at = 0; at < folder.size(); ++at) {
        separator = is_separator(folder[at]);
        // The second byte is skipped unread, so a folder ending in the bytes 0x83 0x5C under code
        // page 932 leaves the flag false.
        if (IsDBCSLeadByte(static_cast<BYTE>(folder[at])) && at + 1 < folder.size()) {
            ++at;
        }
    }
    return separator;
}

bool is_bare_drive(const std::string& folder) {
    const auto letter = static_cast<unsigned char>(folder.empty() ? 0 : folder[0]);
    return folder.size() == 2 && folder[1] == ':' &&
           ((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z'));
}

}  // namespace

std::string compose_library_path(const std::string& folder, const NativeLibrary& library) {
    if (is_bare_drive(folder) || ends_in_separator(folder)) {
        return folder + library.file_name;
    }
    return folder + '\\' + library.file_name;
}

FileHandle open_library_file(const std::string& path, std::string& full) {
    std::size_t name_at = 0;
    // A name offset at the end of the full path means that it ends in a folder, with no file to
    // open.
    if (!resolve_path(path, full, name_at) || name_at == full.size()) {
        return FileHandle(INVALID_HANDLE_VALUE);
    }
    return FileHandle(CreateFileA(full.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN,
                                  nullptr));
}
