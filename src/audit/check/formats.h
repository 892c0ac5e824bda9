// The check's formats, each writing UTF-8 to `out` with the line ends of
// audit/line_end.h.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "audit/check/report.h"
#include "audit/options.h"

enum class FormatKind { text, json, junit, sarif, codequality, html };

// The formats' names, in the order of the enum.
std::vector<std::string_view> format_choices();
// Whether the format locates each finding in a file (the artifact) that a
// CI server shows it on.
bool locates_findings(FormatKind kind);
// `pictures`: how many cells the HTML page draws at most.
std::unique_ptr<ReportFormat> make_format(FormatKind kind, ReportSink& out,
                                          std::size_t pictures = default_pictures);

// A finding as the text format writes it, without its line end:
// `FILE: RECORD: severity: message [rule-id]`.
std::string finding_line(const ReportedFinding& reported);
// A text as the text format writes it, on one line and each name reading
// as itself; also the message that the formats read in a CI server's pages
// hold.
std::string text_escaped(std::string_view text);

// The text format's summary line, without its line end; with approvals,
// ", N approved, M stale approvals" at its end.
std::string summary_line(const Summary& summary);

// The text format's lines, each ended by `line_end`, for the approvals in
// force that matched no finding, then for those past their date.
std::string approval_lines(const Summary& summary, std::string_view line_end);
