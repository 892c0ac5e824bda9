// The report's three formats, each writing UTF-8 with CR LF line ends to
// `out`.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "audit/check/report.h"

enum class FormatKind { text, json, junit };

std::optional<FormatKind> format_by_name(std::string_view name);
std::unique_ptr<ReportFormat> make_format(FormatKind kind, ReportSink& out);

// A finding as the text format writes it, without its line end:
// `FILE: RECORD: severity: message [rule-id]`.
std::string finding_line(const ReportedFinding& reported);

// The text format's summary line, without its line end; with approvals,
// ", N approved, M stale approvals" at its end.
std::string summary_line(const Summary& summary);

// The text format's lines, each ended by `line_end`, for the approvals in
// force that matched no finding, then for those past their date.
std::string approval_lines(const Summary& summary, std::string_view line_end);

// The names of the formats, for a usage line: "text, json or junit".
std::string format_names();
