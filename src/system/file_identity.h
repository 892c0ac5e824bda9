// Whether two paths name one file, as the file system decides it: by the
// name, compared as it compares names, and by the file's identity.
#pragma once

#include <windows.h>

#include <string>

// What tells one file from another while both exist: the volume and the
// file's index on it.
struct FileIdentity {
    DWORD volume_serial = 0;
    DWORD index_high = 0;
    DWORD index_low = 0;
};

bool operator==(const FileIdentity& first, const FileIdentity& second);

// The identity of the open file. False when the system cannot tell it.
bool identify_file(HANDLE file, FileIdentity& identity);

// What the system tells of whether two open files are one.
enum class FileMatch { different, same, unknown };

// Compares the open files by their identities; where the system gives one
// of them none (Wine, for a handle a Unix shell redirected to the process),
// by the 128-bit ids and the volumes of Windows 8 on: unknown when the ids
// are one and a volume is given as 0, as Wine gives it for such a handle.
FileMatch match_files(HANDLE first, HANDLE second);

// match_files() of the file or folder `path` names and the open `file`;
// different when `path` names nothing that exists.
FileMatch match_path(const std::wstring& path, HANDLE file);

// True when both paths name one file: their absolute forms are equal but for
// case, compared ordinally as the file system compares names ("straße" and
// "strasse" are two names), or both files exist and have one identity (a
// hard link, a short name, a path through a link) or may have
// (match_files() unknown).
bool same_file(const std::wstring& first, const std::wstring& second);
