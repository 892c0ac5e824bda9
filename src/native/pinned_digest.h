// The digest of the library build a copy of the tool is pinned to, kept as
// an RCDATA resource of the executable: 64 lowercase hexadecimal characters
// of ASCII, with the library's pin_resource id. The build writes it, and
// complib-pin rewrites it in a copy of the tool.
#pragma once

#include <windows.h>

#include "native/library_digest.h"
#include "native/native_library.h"

inline constexpr DWORD pinned_digest_length = digest_text_size - 1;

// RT_RCDATA, in the ANSI form the resource functions take.
inline const LPCSTR pinned_digest_type = MAKEINTRESOURCEA(10);

// The resources' language, so that a rewrite replaces them.
inline constexpr WORD pinned_digest_language = MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL);

// Reads the library's pin from the module's resources (null: the tool's own
// executable). False when it is missing, of another size, or not lowercase
// hexadecimal: such a pin matches no file.
bool read_pinned_digest(HMODULE module, const NativeLibrary& library,
                        char (&digest_hex)[digest_text_size]);

// True for exactly 64 lowercase hexadecimal characters and nothing else.
bool is_digest_text(const char* text, std::size_t length);
