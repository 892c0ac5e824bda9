// complib-audit check: parses its arguments, reads the documents and the
// baseline, runs the rules and writes the report.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "audit/check/report_requests.h"
#include "audit/check/rules.h"
#include "audit/option_value.h"

struct CheckArguments {
    std::vector<ReportRequest> reports;   // at least one; at most one to standard output
    std::vector<std::string> artifacts;   // none, or the file each document's findings lie in
    std::optional<std::string> baseline;
    std::optional<std::string> approvals;
    std::optional<std::size_t> pictures;  // of the page; default_pictures when absent
    std::array<bool, rule_count> ignored{};
    FailOn fail_on = FailOn::error;
    bool help = false;                    // --help: the command's help, and nothing else
    std::vector<std::string> documents;   // one or two; "-" is standard input
};

// The arguments after "check", or the line that says what is wrong with them.
struct ParsedCheckArguments {
    std::optional<CheckArguments> arguments;
    std::string problem;
};
ParsedCheckArguments parse_check_arguments(const std::vector<std::string>& arguments);

// The documents' findings as the report of `arguments` says, and the exit status.
int run_check(const CheckArguments& arguments);

// The command's line in the usage: "check [--format ...] CELLS.json [PARTS.json]".
extern const char check_syntax[];

// The command's help: its usage, options, formats, rules and statuses, each
// line ended by "\n" (print_help() ends them as text lines).
std::string check_help();

// complib-audit check, from the arguments after "check" to the exit status.
int check_command(const std::vector<std::string>& arguments);
