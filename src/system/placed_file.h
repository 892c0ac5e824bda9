// A file that takes the place of its target whole or not at all: created
// new beside the target, marked for removal while it is written (so that a
// run that dies, by a crash or a console stop, leaves nothing), renamed
// over the target once complete, and removed when it is dropped before. It
// never opens a file it did not create, and never removes one.
#pragma once

#include <windows.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "system/file_identity.h"

// How often a rename is tried while another program has the target open
// for a moment (another run comparing it with its inputs, an indexer, a
// virus scanner), and the pause between tries.
inline constexpr int place_attempts = 20;
inline constexpr DWORD place_retry_milliseconds = 25;

// The two calls where what other programs do meanwhile shows: a test stands
// in for them. Each fails as the system call does, the reason in
// GetLastError().
struct PlacedFileCalls {
    // CreateFileW with CREATE_NEW.
    HANDLE (*create_new)(const wchar_t* path, DWORD access, DWORD share, DWORD flags);
    // Renames `from` to `to`, replacing what is there, written through.
    BOOL (*replace)(const wchar_t* from, const wchar_t* to);
};

extern const PlacedFileCalls system_placed_file_calls;

// The name of a new file's candidate number `n`.
using CandidateName = std::function<std::wstring(unsigned long n)>;

// Creates the first new file that `name_of` names for n from `n` up to
// `names` (n is left at it): a name a file or a folder has is passed by, the
// file there never opened. Null when every name is taken or the folder
// refuses the file; `created` is then the last name tried.
HANDLE create_new_file(const CandidateName& name_of, unsigned long& n, unsigned long names, DWORD access, DWORD share,
                       DWORD flags, std::wstring& created, const PlacedFileCalls& calls = system_placed_file_calls);

// Marks the file open as `handle` (opened with DELETE access, and not with
// FILE_FLAG_DELETE_ON_CLOSE, which nothing clears) to be removed, or not,
// when its last handle is closed, the process's end included: that file,
// whatever name it has by then.
bool remove_when_closed(HANDLE handle, bool remove = true);

// A C stream owning `handle`; when none can be made of it, the handle is
// closed, and with it a file marked for removal (or made to be deleted on
// close) goes.
std::FILE* stream_of(HANDLE handle, const char* mode);

class PlacedFile {
public:
    // Creates the first of name_of(0) to name_of(names - 1) that no file
    // has, beside `target`, marked for removal where the file system can.
    // Null when none can be made; `name_too_long` then says whether the
    // file system refused the name for its length.
    static std::unique_ptr<PlacedFile> create(const std::wstring& target, const CandidateName& name_of,
                                              unsigned long names, bool& name_too_long,
                                              const PlacedFileCalls& calls = system_placed_file_calls);
    // Removes the file unless it was put in place: by its handle while it is
    // held, else by its name, but only while the name is that same file's.
    ~PlacedFile();
    PlacedFile(const PlacedFile&) = delete;
    PlacedFile& operator=(const PlacedFile&) = delete;

    const std::wstring& path() const { return path_; }
    // The candidate number its name took.
    unsigned long number() const { return number_; }
    // Whether the system removes it should the run die now.
    bool marked() const { return marked_; }
    // The open file, for writing; held until stream() or release().
    HANDLE handle() const { return handle_; }

    // A C stream that owns the handle from now on, for writing; null when
    // none can be made (the file is then gone).
    std::FILE* stream(const char* mode);
    // Lets the file go, so that other code can open it by its name; from
    // then on a run that dies leaves it. False when it cannot be told from
    // another file by its identity, or stays marked: it is then gone.
    bool release();
    // Flushes its stream and renames it over the target, the rename tried
    // again while another program has the target open; false when not put
    // in place (the file then stays as it was, marked again).
    bool place();

private:
    PlacedFile(std::wstring target, const PlacedFileCalls& calls) : target_(std::move(target)), calls_(calls) {}
    bool held() const { return handle_ != nullptr; }
    void close();
    void remove_by_name() const;

    std::wstring target_;
    const PlacedFileCalls& calls_;
    std::wstring path_;
    unsigned long number_ = 0;
    HANDLE handle_ = nullptr;     // while held
    std::FILE* stream_ = nullptr;  // owning handle_, once made
    bool marked_ = false;
    bool released_ = false;
    FileIdentity identity_;  // once released
    bool placed_ = false;
};
