// complib-audit check: parses its arguments, reads the documents and the
// baseline, runs the rules and writes the report.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "audit/check/formats.h"
#include "audit/check/rules.h"
#include "audit/option_value.h"

struct CheckArguments {
    FormatKind format = FormatKind::text;
    std::optional<std::string> output;    // standard output when absent
    std::optional<std::string> baseline;
    std::optional<std::size_t> pictures;  // of the page; default_pictures when absent
    std::array<bool, rule_count> ignored{};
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

// complib-audit check, from the arguments after "check" to the exit status.
int check_command(const std::vector<std::string>& arguments);
