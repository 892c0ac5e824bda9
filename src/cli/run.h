#pragma once

#include "cli/exit_status.h"

// The whole run of the tool for its command-line arguments (argv[0] is the program).
ExitStatus run_complib_dump(int argc, const char* const* argv);
