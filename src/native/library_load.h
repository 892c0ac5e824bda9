// Loading the library file that was checked: the file behind the held
// handle, whatever a link in the path it was opened by names by now.
#pragma once

#include <windows.h>

#include <string>

#include "native/module.h"

enum class LibraryLoad {
    loaded,
    failed,              // the loader refused it, or the file cannot be named
    not_the_held_file,   // what the loader mapped is another file
};

// The file's path with every link resolved, in its plain form where it has
// one. False when the system cannot name it.
bool final_path_of(HANDLE file, std::wstring& path);

// A final path without its "\\?\" prefix where the rest is a drive or UNC
// path short enough to go without it; any other path as it is.
std::wstring plain_dos_path(const std::wstring& path);

// The folder a file's absolute path names it in; a drive's root keeps its
// backslash ("C:\").
std::wstring folder_of(const std::wstring& file);

// Maps a library given by its absolute path; null on failure.
using LibraryLoader = HMODULE (*)(const wchar_t* path);

// Loads the file open in `file` by its final path through `load`, with its
// folder on the search for the DLLs it loads, and confirms that the module
// the loader mapped is that very file (same volume and file index). A module
// that is not is freed before anything of it is called but its entry point.
LibraryLoad load_held_library(HANDLE file, ModuleGuard& module, LibraryLoader load);
