// The file the probe's own library was loaded from.
#pragma once

#include <windows.h>

#include <string>

inline std::string this_module_path() {
    // Its address lies inside the module this code was linked into, which is how the system finds
    // that module.
    static const char marker = 0;
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                           GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       &marker, &module);
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(module, path, MAX_PATH);
    // A failed call returns length 0 and gives an empty string.
    return std::string(path, length);
}
