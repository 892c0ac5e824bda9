#include "system/dll_search.h"

#include <string>

namespace {

// Not declared by every SDK the tool builds with, and absent from an
// unpatched Windows 7: found at run time, and the flags spelled here.
constexpr DWORD search_dll_load_dir = 0x00000100;  // LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR
constexpr DWORD search_system32 = 0x00000800;      // LOAD_LIBRARY_SEARCH_SYSTEM32
constexpr DWORD search_user_dirs = 0x00000400;     // LOAD_LIBRARY_SEARCH_USER_DIRS
constexpr DWORD altered_search_path = 0x00000008;  // LOAD_WITH_ALTERED_SEARCH_PATH

using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD flags);
using AddDllDirectoryFn = void*(WINAPI*)(const wchar_t* folder);

FARPROC kernel32_function(const char* name) {
    const HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
    return kernel32 == nullptr ? nullptr : GetProcAddress(kernel32, name);
}

template <typename Fn>
Fn kernel32_function_as(const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(kernel32_function(name)));
}

}  // namespace

bool has_search_flags() {
    static const bool present = kernel32_function("SetDefaultDllDirectories") != nullptr &&
                                kernel32_function("AddDllDirectory") != nullptr;
    return present;
}

void restrict_dll_search() {
    if (has_search_flags()) {
        kernel32_function_as<SetDefaultDllDirectoriesFn>("SetDefaultDllDirectories")(
            search_system32 | search_user_dirs);
        return;
    }
    SetDllDirectoryW(L"");
}

void add_dll_folder(const wchar_t* folder) {
    if (has_search_flags()) {
        kernel32_function_as<AddDllDirectoryFn>("AddDllDirectory")(folder);
        return;
    }
    SetDllDirectoryW(folder);
}

HMODULE load_library_from(const wchar_t* path) {
    // Without the flags, the altered search puts the library's folder where
    // the program's folder would be.
    const DWORD flags = has_search_flags()
                            ? search_dll_load_dir | search_system32 | search_user_dirs
                            : altered_search_path;
    return LoadLibraryExW(path, nullptr, flags);
}

HMODULE load_system_library(const char* name) {
    if (has_search_flags()) {
        return LoadLibraryExA(name, nullptr, search_system32);
    }
    char folder[MAX_PATH];
    const UINT length = GetSystemDirectoryA(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        return nullptr;
    }
    const std::string path = std::string(folder, length) + "\\" + name;
    return LoadLibraryExA(path.c_str(), nullptr, altered_search_path);
}
