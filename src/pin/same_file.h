// Whether two paths of the ANSI code page name one file.
#pragma once

#include <windows.h>

#include <string>

#include "native/library_file.h"

// The text in UTF-16, from the ANSI code page; empty when it does not convert.
std::wstring ansi_wide(const std::string& text);

// same_file() of system/file_identity.h, for paths in the ANSI code page.
bool same_file(const std::string& first, const std::string& second);
