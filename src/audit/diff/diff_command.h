// complib-audit diff [--format text|json|html] [--output FILE] [--parts PARTS.json]
//                    [--fail-on any|breaking|never] [--pictures N] [--cells CELLS.json] OLD.json NEW.json
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "audit/diff/diff_report.h"
#include "audit/option_value.h"

// Which changes fail the run: `diff --fail-on`.
enum class DiffFailOn { any, breaking, never };

struct DiffArguments {
    DiffFormat format = DiffFormat::text;
    std::optional<std::string> output;  // standard output when absent
    std::optional<std::string> parts;   // the parts document placing the cells, for their impact
    std::size_t pictures = default_pictures;  // of the page
    std::optional<std::string> cells;   // the cell document of a parts diff's page
    std::string old_document;           // "-" is standard input, for one of the two
    std::string new_document;
    DiffFailOn fail_on = DiffFailOn::any;
    bool help = false;                  // --help: the command's help, and nothing else
};

// The arguments after "diff", or the line that says what is wrong with them.
struct ParsedDiffArguments {
    std::optional<DiffArguments> arguments;
    std::string problem;
};
ParsedDiffArguments parse_diff_arguments(const std::vector<std::string>& arguments);

// Runs the diff; the exit status.
int run_diff(const DiffArguments& arguments);

// The command's line in the usage: "diff [--format ...] OLD.json NEW.json".
extern const char diff_syntax[];

// The command's help, each line ended by "\n" (print_help() ends them as
// text lines).
std::string diff_help();

// complib-audit diff, from the arguments after "diff" to the exit status.
int diff_command(const std::vector<std::string>& arguments);
