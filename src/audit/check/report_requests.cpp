/*
 * Tests the requested reports, artifacts and documents against each other and returns a message
 * for the first conflict found.
 */
#include "audit/check/report_requests.h"

#include <algorithm>

#include "audit/audit_io.h"

std::string report_problem(const std::vector<ReportRequest>& reports, const std::vector<std::string>& artifacts,
                           const std::vector<std::string>& documents) {
    std::vector<std::string> outputs;
    bool located = false;
    for (const ReportRequest& report : reports) {
        if (report.output) {
            if (std::count(outputs.begin(), outputs.end(), *report.output) > 0) {
                return "--output " + *report.output + " is given twice";
            }
            outputs.push_back(*report.output);
        }
        located = located || locates_findings(report.format);
    }
    // Each report with a file added one entry to `outputs`, so the difference counts those bound
    // for standard output: three reports with one file leave 2, which is refused.
    if (reports.size() - outputs.size() > 1) {
        return "only one report can go to standard output: give each --format its --output FILE";
    }
    if (!artifacts.empty() && artifacts.size() != documents.size()) {
        return "give --artifact once for each document, or not at all";
    }
    // Artifacts that were given passed the count test above, so only an empty list can leave
    // standard input without a path.
    if (located && artifacts.empty() &&
        std::count(documents.begin(), documents.end(), standard_input_argument) > 0) {
        return "a document from standard input needs --artifact PATH for the sarif and codequality reports";
    }
    return "";
}
