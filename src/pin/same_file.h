// Whether two paths name one file, as the file system decides it.
#pragma once

#include <windows.h>

#include <string>

#include "native/library_file.h"

// The absolute form of `path`, or `path` as given when it cannot be resolved
// (opening it then says why).
std::string full_path(const std::string& path);

// True when both paths name one file: their absolute forms are equal but for
// case, compared ordinally as the file system compares names ("straße" and
// "strasse" are two names), or both files exist and have one identity (a
// hard link, a short name, a path through a link).
bool same_file(const std::string& first, const std::string& second);
