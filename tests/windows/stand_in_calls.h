// Stand-ins for the placed file's creation and rename, which act as a
// folder or another program would between the calls, record what they were
// asked, and call the system's own for the rest.
#pragma once

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "system/placed_file.h"

struct Scene {
    std::wstring pending_deletion;  // refused as access denied, a file pending deletion listed there
    bool folder_refuses = false;    // every creation refused as access denied, no file listed
    DWORD creation_error = 0;       // every creation refused with this error, unless 0
    int refused_renames = 0;        // refused before the system's rename is called
    DWORD refusal = 0;              // their error
    bool other_program = false;     // puts a file of its own at the temporary before a refusal
    std::vector<std::wstring> created;
    int renames = 0;
    std::vector<std::chrono::steady_clock::time_point> rename_times;
};
inline Scene scene;

inline const char other_programs_bytes[] = "another program's file";

inline HANDLE create_new(const wchar_t* path, DWORD access, DWORD share, DWORD flags) {
    scene.created.push_back(path);
    if (scene.pending_deletion == path) {
        std::ofstream(std::filesystem::path(path), std::ios::binary) << "pending deletion";
    }
    if (scene.pending_deletion == path || scene.folder_refuses || scene.creation_error != 0) {
        SetLastError(scene.creation_error != 0 ? scene.creation_error : ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    return system_placed_file_calls.create_new(path, access, share, flags);
}

inline BOOL replace(const wchar_t* from, const wchar_t* to) {
    scene.rename_times.push_back(std::chrono::steady_clock::now());
    if (++scene.renames > scene.refused_renames) {
        return system_placed_file_calls.replace(from, to);
    }
    if (scene.other_program) {
        MoveFileW(from, (std::wstring(from) + L".moved").c_str());
        std::ofstream(std::filesystem::path(from), std::ios::binary) << other_programs_bytes;
    }
    SetLastError(scene.refusal);
    return FALSE;
}

inline const PlacedFileCalls stand_ins = {create_new, replace};
