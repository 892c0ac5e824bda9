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

const char usage[] = "complib-pin show TOOL.exe | check LIBRARY_DIR [TOOL.exe] | pin LIBRARY_DIR TOOL.exe OUT.exe";

const char help[] =
    "Shows, checks and sets the library builds that a copy of complib-dump loads.\n"
    "  show TOOL.exe                      prints the digests TOOL.exe is pinned to\n"
    "  check LIBRARY_DIR [TOOL.exe]       holds the libraries in LIBRARY_DIR against the pins of TOOL.exe\n"
    "                                     (by default the complib-dump.exe beside this program)\n"
    "  pin LIBRARY_DIR TOOL.exe OUT.exe   writes OUT.exe, a copy of TOOL.exe pinned to those libraries\n"
    "complib-pin --help | --version\n";

// 0, or 73 when standard output takes not all of it.
int print(const std::string& text) {
    const bool written = std::fputs(text.c_str(), stdout) >= 0;
    return std::fflush(stdout) == 0 && written ? pin_done : pin_cannot_write;
}

int run_command(int argc, char** argv) {
    // A path the ANSI code page cannot hold would reach argv as a look-alike.
    if (const int position = first_inexact_argument()) {
        std::fprintf(stderr, "complib-pin: %s\n", inexact_argument_message(position).c_str());
        return pin_usage;
    }
    const char* verb = argc > 1 ? argv[1] : "";
    if (argc == 2 && std::strcmp(verb, "--version") == 0) {
        return print("complib-pin " COMPLIB_VERSION "\n");
    }
    if (argc == 2 && std::strcmp(verb, "--help") == 0) {
        return print(std::string("usage: ") + usage + "\n" + help);
    }
    if (std::strcmp(verb, "show") == 0 && argc == 3) {
        return show_pins(argv[2]);
    }
    if (std::strcmp(verb, "check") == 0 && (argc == 3 || argc == 4)) {
        return check_libraries(argv[2], argc == 4 ? std::string(argv[3]) : tool_beside_this_one());
    }
    if (std::strcmp(verb, "pin") == 0 && argc == 5) {
        return pin_tool(argv[2], argv[3], argv[4]);
    }
    std::fprintf(stderr, "complib-pin: usage: %s\n", usage);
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
