// The library file, from the folder named on the command line to the load.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

#include "native/native_library.h"
#include "system/file_identity.h"

// Sole owner of an open file handle; closes it once, and never an invalid one.
class FileHandle {
public:
    explicit FileHandle(HANDLE handle) noexcept : handle_(handle) {}
    ~FileHandle() { reset(); }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    HANDLE get() const noexcept { return handle_; }
    explicit operator bool() const noexcept { return handle_ != INVALID_HANDLE_VALUE; }
    void reset() noexcept;

private:
    HANDLE handle_;
};

// The library's path in the folder as the caller names it: the folder, a
// backslash and the file name, but no backslash after a bare drive ("D:"
// is the current folder of drive D) or after a folder that ends in one.
// An empty folder gives "\CellDB40.dll", the root of the current drive.
std::string compose_library_path(const std::string& folder, const NativeLibrary& library);

// Resolves `path` against the current directory once, into `full`, and
// opens that file for reading. While the handle is held, others may read the
// file but not write, rename or delete it. Invalid when the path cannot be
// resolved, names no file but a folder, or the file cannot be opened so,
// e.g. when another process has it open for writing.
FileHandle open_library_file(const std::string& path, std::string& full);
