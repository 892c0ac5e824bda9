// complib-pin: shows which library builds a copy of complib-dump is pinned
// to, checks a site's libraries against it, and pins a copy to them.
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "pin/commands.h"
#include "pin/pin_status.h"
#include "system/command_line.h"
#include "system/unattended.h"

namespace {

// One command of complib-pin: a row of its usage line and of its help.
struct PinCommand {
    std::string_view name;
    std::string_view operands;  // "LIBRARY_DIR [TOOL.exe]"
    std::string_view help;      // a "\n" goes on under the help's column
    std::size_t least;          // operands
    std::size_t most;
    PinStatus (*run)(const std::vector<std::string>& operands);
};

const PinCommand commands[] = {
    {"show", "TOOL.exe", "prints the digests TOOL.exe is pinned to", 1, 1,
     [](const std::vector<std::string>& operands) { return show_pins(operands[0]); }},
    {"check", "LIBRARY_DIR [TOOL.exe]",
     "holds the libraries in LIBRARY_DIR against the pins of TOOL.exe\n"
     "(by default the complib-dump.exe beside this program)",
     1, 2,
     [](const std::vector<std::string>& operands) {
         return check_libraries(operands[0], operands.size() == 2 ? operands[1] : tool_beside_this_one());
     }},
    {"pin", "LIBRARY_DIR TOOL.exe OUT.exe", "writes OUT.exe, a copy of TOOL.exe pinned to those libraries", 3, 3,
     [](const std::vector<std::string>& operands) { return pin_tool(operands[0], operands[1], operands[2]); }},
};

std::string syntax(const PinCommand& command) {
    return std::string(command.name) + " " + std::string(command.operands);
}

std::string usage() {
    std::string line = "complib-pin ";
    for (const PinCommand& command : commands) {
        line += (&command == commands ? "" : " | ") + syntax(command);
    }
    return line;
}

// The usage, and a line for each command: its syntax, then its help past
// the widest syntax.
std::string help() {
    std::size_t widest = 0;
    for (const PinCommand& command : commands) {
        widest = std::max(widest, syntax(command).size());
    }
    const std::string indent(2 + widest + 3, ' ');
    std::string text = "usage: " + usage() + "\n" +
                       "Shows, checks and sets the library builds that a copy of complib-dump loads.\n";
    for (const PinCommand& command : commands) {
        std::string lines = "  " + syntax(command);
        lines += indent.substr(lines.size());
        for (const char c : command.help) {
            lines += c == '\n' ? "\n" + indent : std::string(1, c);
        }
        text += lines + "\n";
    }
    return text + "complib-pin --help | --version\n";
}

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
    const std::string verb = argc > 1 ? argv[1] : "";
    const std::vector<std::string> operands(argv + std::min(argc, 2), argv + argc);
    if (argc == 2 && verb == "--version") {
        return print("complib-pin " COMPLIB_VERSION "\n");
    }
    if (argc == 2 && verb == "--help") {
        return print(help());
    }
    for (const PinCommand& command : commands) {
        if (command.name == verb && operands.size() >= command.least && operands.size() <= command.most) {
            return command.run(operands);
        }
    }
    std::fprintf(stderr, "complib-pin: usage: %s\n", usage().c_str());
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
