// complib-audit diff: parses its arguments, reads the documents and writes
// the report of what changed.
#pragma once

#include <cstddef>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "audit/diff/diff_report.h"
#include "audit/options.h"

// Which changes fail the run: `diff --fail-on`, its values named in the
// order of the enum.
enum class DiffFailOn { any, breaking, never };
inline constexpr std::string_view diff_fail_on_names[] = {"any", "breaking", "never"};
static_assert(std::size(diff_fail_on_names) == static_cast<std::size_t>(DiffFailOn::never) + 1);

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

// The command's help, each line ended by "\n", which print_help() writes
// as the platform's text line end.
std::string diff_help();

// complib-audit diff, from the arguments after "diff" to the exit status.
int diff_command(const std::vector<std::string>& arguments);
