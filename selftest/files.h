// The files and folders the self-test reads, makes and removes, by their
// paths in the ANSI code page.
#pragma once

#include <string>

// The folder holding this program, without a trailing backslash.
std::string own_folder();

bool file_exists(const std::string& path);

// The whole file; false when it cannot be read.
bool read_file(const std::string& path, std::string& bytes);

// Makes a new, empty folder for this run in the user's temporary folder.
// False when it cannot, with that temporary folder in `folder`.
bool make_scratch_folder(std::string& folder);

// Removes the folder and everything in it, read-only files included.
bool remove_tree(const std::string& folder);
