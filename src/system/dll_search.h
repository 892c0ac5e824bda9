// Where this process looks for DLLs. Shipped as a ZIP that people unpack
// where they downloaded it, the tool must never run a DLL that happens to lie
// beside it or in the current folder.
#pragma once

#include <windows.h>

// First thing in main: from here on, a DLL named without a path is looked
// for in System32 and in the folders added with add_dll_folder only, never
// in the program's folder or the current one. Where the system lacks the
// search flags (Windows 7 without its loader update), the current folder
// still leaves the search.
void restrict_dll_search();

// True when the LOAD_LIBRARY_SEARCH_* flags and AddDllDirectory exist here.
bool has_search_flags();

// Puts an absolute folder on the search for DLLs named without a path, for
// the libraries that a library loaded from there loads in turn.
void add_dll_folder(const wchar_t* folder);

// Loads a library from its absolute path, its own imports found in its
// folder first, then in System32 and the added folders. Null on failure.
HMODULE load_library_from(const wchar_t* path);

// Loads a DLL of the system, e.g. "bcrypt.dll", from System32 and nowhere
// else. Null on failure.
HMODULE load_system_library(const char* name);
