// complib-audit diff [--format text|json|html] [--output FILE] [--pictures N] [--cells CELLS.json]
// OLD.json NEW.json
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "audit/diff/diff_report.h"
#include "audit/option_value.h"

struct DiffArguments {
    DiffFormat format = DiffFormat::text;
    std::optional<std::string> output;  // standard output when absent
    std::size_t pictures = default_pictures;  // of the page
    std::optional<std::string> cells;   // the cell document of a parts diff's page
    std::string old_document;           // "-" is standard input, for one of the two
    std::string new_document;
};

// The arguments after "diff", or the line that says what is wrong with them.
struct ParsedDiffArguments {
    std::optional<DiffArguments> arguments;
    std::string problem;
};
ParsedDiffArguments parse_diff_arguments(const std::vector<std::string>& arguments);

// Runs the diff; the exit status.
int run_diff(const DiffArguments& arguments);
