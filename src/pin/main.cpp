// complib-pin: shows which library builds a copy of complib-dump is pinned
// to, checks a site's libraries against it, and pins a copy to them.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "pin/commands.h"
#include "pin/pin_status.h"
#include "system/command_line.h"
#include "system/unattended.h"

namespace {

int run_command(int argc, char** argv) {
    // A path the ANSI code page cannot hold would reach argv as a look-alike.
    if (const int position = first_inexact_argument()) {
        std::fprintf(stderr, "complib-pin: %s\n", inexact_argument_message(position).c_str());
        return pin_usage;
    }
    const char* verb = argc > 1 ? argv[1] : "";
    if (std::strcmp(verb, "show") == 0 && argc == 3) {
        return show_pins(argv[2]);
    }
    if (std::strcmp(verb, "check") == 0 && (argc == 3 || argc == 4)) {
        return check_libraries(argv[2], argc == 4 ? std::string(argv[3]) : tool_beside_this_one());
    }
    if (std::strcmp(verb, "pin") == 0 && argc == 5) {
        return pin_tool(argv[2], argv[3], argv[4]);
    }
    std::fprintf(stderr,
                 "complib-pin: usage: complib-pin show TOOL.exe | check LIBRARY_DIR [TOOL.exe] | "
                 "pin LIBRARY_DIR TOOL.exe OUT.exe\n");
    return pin_usage;
}

}  // namespace

int main(int argc, char** argv) {
    start_unattended();
    // A library read whole says so in its report; anything else that runs
    // out of memory ends here, its temporary removed by its owner on the way.
    try {
        return run_command(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "complib-pin: not enough memory\n");
        return pin_refused;
    }
}
