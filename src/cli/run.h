#pragma once

#include "cli/exit_status.h"
#include "native/library_load.h"
#include "system/dll_search.h"

// The whole run of the tool for its command-line arguments (argv[0] is the
// program), the library mapped by `map_library`.
ExitStatus run_complib_dump(int argc, const char* const* argv,
                            LibraryLoader map_library = load_library_from);
