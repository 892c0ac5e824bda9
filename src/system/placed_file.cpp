#include "system/placed_file.h"

#include <fcntl.h>
#include <io.h>

#include <cstdint>
#include <utility>

const PlacedFileCalls system_placed_file_calls = {
    [](const wchar_t* path, DWORD access, DWORD share, DWORD flags) {
        return CreateFileW(path, access, share, nullptr, CREATE_NEW, flags, nullptr);
    },
    [](const wchar_t* from, const wchar_t* to) {
        return MoveFileExW(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    },
};

namespace {

// Whether the error of a new file at `path` means that the name is taken.
// Access denied is a folder's name, or a file's being deleted, which a
// listing shows; else it is the folder's refusal.
bool name_taken(DWORD error, const std::wstring& path) {
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) {
        return true;
    }
    WIN32_FIND_DATAW found;
    const HANDLE listed = error == ERROR_ACCESS_DENIED ? FindFirstFileW(path.c_str(), &found) : INVALID_HANDLE_VALUE;
    if (listed == INVALID_HANDLE_VALUE) {
        return false;
    }
    FindClose(listed);
    return true;
}

// Whether the error of a new file at `path` is for the name's length: a
// path past the system's limit, or a final name past the 255 characters
// that Windows's file systems hold (which each system reports under its own
// error).
bool name_refused_for_length(DWORD error, const std::wstring& path) {
    constexpr std::size_t longest_name = 255;
    const std::size_t name_start = path.find_last_of(L"\\/:") + 1;
    return error == ERROR_FILENAME_EXCED_RANGE || path.size() - name_start > longest_name;
}

}  // namespace

HANDLE create_new_file(const CandidateName& name_of, unsigned long& n, unsigned long names, DWORD access, DWORD share,
                       DWORD flags, std::wstring& created, const PlacedFileCalls& calls) {
    for (; n < names; ++n) {
        created = name_of(n);
        const HANDLE file = calls.create_new(created.c_str(), access, share, flags);
        if (file != INVALID_HANDLE_VALUE) {
            return file;
        }
        if (!name_taken(GetLastError(), created)) {
            return nullptr;
        }
    }
    return nullptr;
}

bool remove_when_closed(HANDLE handle, bool remove) {
    FILE_DISPOSITION_INFO disposition{static_cast<BOOLEAN>(remove)};
    return SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition) != 0;
}

std::FILE* stream_of(HANDLE handle, const char* mode) {
    const int descriptor = _open_osfhandle(reinterpret_cast<std::intptr_t>(handle), _O_BINARY);
    if (descriptor == -1) {
        CloseHandle(handle);
        return nullptr;
    }
    std::FILE* stream = _fdopen(descriptor, mode);
    if (!stream) {
        _close(descriptor);
    }
    return stream;
}

std::unique_ptr<PlacedFile> PlacedFile::create(const std::wstring& target, const CandidateName& name_of,
                                               unsigned long names, bool& name_too_long,
                                               const PlacedFileCalls& calls) {
    std::unique_ptr<PlacedFile> file(new PlacedFile(target, calls));
    // Shared for deletion only, so that the rename can take it while it is
    // open; its attributes read for its identity.
    const HANDLE handle = create_new_file(name_of, file->number_, names, GENERIC_WRITE | DELETE | FILE_READ_ATTRIBUTES,
                                          FILE_SHARE_DELETE, FILE_ATTRIBUTE_NORMAL, file->path_, calls);
    const DWORD error = GetLastError();
    name_too_long = !handle && name_refused_for_length(error, file->path_);
    if (!handle) {
        return nullptr;
    }
    file->handle_ = handle;
    // Where the file system cannot, a run that dies leaves it.
    file->marked_ = remove_when_closed(handle);
    return file;
}

PlacedFile::~PlacedFile() {
    if (!placed_) {
        if (held()) {
            remove_when_closed(handle_);
        } else if (released_) {
            remove_by_name();
        }
    }
    close();
}

std::FILE* PlacedFile::stream(const char* mode) {
    stream_ = stream_of(handle_, mode);
    if (!stream_) {
        handle_ = nullptr;
    }
    return stream_;
}

bool PlacedFile::release() {
    const bool identified = identify_file(handle_, identity_);
    if (!identified || (marked_ && !remove_when_closed(handle_, false))) {
        remove_when_closed(handle_);
        close();
        return false;
    }
    marked_ = false;
    close();
    released_ = true;
    return true;
}

bool PlacedFile::place() {
    if (stream_ && std::fflush(stream_) != 0) {
        return false;
    }
    const bool unmarked = !marked_ || remove_when_closed(handle_, false);
    for (int attempt = 0; unmarked && !placed_ && attempt < place_attempts; ++attempt) {
        if (attempt > 0) {
            Sleep(place_retry_milliseconds);
        }
        placed_ = calls_.replace(path_.c_str(), target_.c_str()) != 0;
        const DWORD error = GetLastError();
        if (!placed_ && error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) {
            break;
        }
    }
    if (!placed_ && marked_) {
        remove_when_closed(handle_);
    }
    return placed_;
}

void PlacedFile::close() {
    if (stream_) {
        std::fclose(stream_);
    } else if (handle_) {
        CloseHandle(handle_);
    }
    stream_ = nullptr;
    handle_ = nullptr;
}

void PlacedFile::remove_by_name() const {
    const HANDLE file = CreateFileW(path_.c_str(), DELETE | FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return;
    }
    FileIdentity found;
    if (identify_file(file, found) && found == identity_) {
        remove_when_closed(file);
    }
    CloseHandle(file);
}
