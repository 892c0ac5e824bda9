// The reports a check run writes, as its options ask for them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "audit/check/formats.h"

// One report of a run: its format, and the file it goes to.
struct ReportRequest {
    FormatKind format = FormatKind::text;
    std::optional<std::string> output;  // standard output when absent
};

// What is wrong with the reports asked for and the artifacts given for the
// documents; empty when nothing is.
std::string report_problem(const std::vector<ReportRequest>& reports, const std::vector<std::string>& artifacts,
                           const std::vector<std::string>& documents);
