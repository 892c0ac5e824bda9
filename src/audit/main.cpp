// complib-audit: audits complib-dump documents. `diff` tells what changed
// between two releases of a library.
#include <windows.h>

#include <string>
#include <vector>

#include "audit/audit_io.h"
#include "audit/audit_status.h"
#include "audit/check/command.h"
#include "audit/diff/diff_command.h"
#include "system/dll_search.h"

namespace {

const char usage[] = "usage: complib-audit diff [--format text|json] [--output FILE] OLD.json NEW.json";

int refuse(const std::string& problem) {
    print_audit_error(problem.empty() ? std::string(usage) : problem + "; " + usage);
    return audit_usage;
}

}  // namespace

int main() {
    // No message box may wait for an unattended caller.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    restrict_dll_search();
    set_binary_streams();
    std::vector<std::string> arguments;
    std::string problem;
    if (!audit_arguments(arguments, problem)) {
        return refuse(problem);
    }
    const std::string command = arguments.empty() ? std::string() : arguments.front();
    const std::vector<std::string> rest(arguments.begin() + (arguments.empty() ? 0 : 1), arguments.end());
    if (command == "diff") {
        const ParsedDiffArguments parsed = parse_diff_arguments(rest);
        return parsed.arguments ? run_diff(*parsed.arguments) : refuse(parsed.problem);
    }
    if (command == "check") {
        return check_command(rest);
    }
    return refuse(command.empty() ? std::string() : "unknown command " + command);
}
