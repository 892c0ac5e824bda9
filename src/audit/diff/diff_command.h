// complib-audit diff [--format text|json] [--output FILE] [--parts PARTS.json] OLD.json NEW.json
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "audit/diff/diff_report.h"

struct DiffArguments {
    DiffFormat format = DiffFormat::text;
    std::optional<std::string> output;  // standard output when absent
    std::optional<std::string> parts;   // the parts document placing the cells, for their impact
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
