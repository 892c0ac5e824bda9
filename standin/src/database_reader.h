// Reading a database file (the format is described in standin/README.md).
#pragma once

#include <optional>

#include "database.h"
#include "library.h"

// Gives nothing when the file cannot be read. A syntax error ends the
// process with a stand-in abort naming the file and line.
std::optional<Database> read_database(const char* path, Library library);
