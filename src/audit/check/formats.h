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

// The text format's summary line, without its line end.
std::string summary_line(const Summary& summary);
