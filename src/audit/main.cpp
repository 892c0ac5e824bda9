// complib-audit: audits complib-dump documents. `diff` tells what changed
// between two releases of a library, `check` whether a library is sound.
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "audit/audit_io.h"
#include "audit/audit_status.h"
#include "audit/check/command.h"
#include "audit/diff/diff_command.h"
#include "audit/help_output.h"
#include "audit/options.h"

namespace {

// Each command holds the index of a document's record names and one record
// at a time (for the check, with what it finds in it): names or a record of
// hundreds of megabytes can exhaust the memory of a 32-bit process.
const char too_large_message[] =
    "the documents are too large to audit in memory: their record names, or a record and what is found in it";

int too_large() {
    print_audit_error(too_large_message);
    return audit_bad_input;
}

// The problem, and the usage of every command.
int refuse(const std::string& problem) {
    const std::string usage = every_command_usage();
    print_audit_error(problem.empty() ? usage : problem + "; " + usage);
    return audit_usage;
}

int run_command(int argc, char** argv) {
    std::vector<std::string> arguments;
    std::string problem;
    if (!audit_arguments(argc, argv, arguments, problem)) {
        return refuse(problem);
    }
    const std::string command = arguments.empty() ? std::string() : arguments.front();
    const std::vector<std::string> rest(arguments.begin() + (arguments.empty() ? 0 : 1), arguments.end());
    if (arguments.size() == 1 && command == "--version") {
        return print_help("complib-audit " COMPLIB_VERSION "\n");
    }
    if (arguments.size() == 1 && command == "--help") {
        return print_help("complib-audit audits complib-dump documents.\n\n" + diff_help() + "\n" +
                          check_help() + "\ncomplib-audit --help | --version\n");
    }
    const AuditCommand* const named = command_by_name(command);
    if (!named) {
        return refuse(command.empty() ? std::string() : "unknown command " + command);
    }
    switch (*named) {
    case AuditCommand::diff:
        return diff_command(rest);
    case AuditCommand::check:
        return check_command(rest);
    }
    return audit_usage;
}

}  // namespace

int main(int argc, char** argv) {
    start_audit();
    // What a command holds is gone by the time this is reached: a report's
    // temporary is removed as its owner is. A string or a list asked to
    // grow past the longest it can be is the same case.
    try {
        return run_command(argc, argv);
    } catch (const std::bad_alloc&) {
        return too_large();
    } catch (const std::length_error&) {
        return too_large();
    }
}
