// The report's three formats, each writing UTF-8 with CR LF line ends to
// `out`.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "audit/check/report.h"
#include "audit/option_value.h"

enum class FormatKind { text, json, junit, html };

std::optional<FormatKind> format_by_name(std::string_view name);
// `pictures`: how many cells the HTML page draws at most.
std::unique_ptr<ReportFormat> make_format(FormatKind kind, ReportSink& out,
                                          std::size_t pictures = default_pictures);

// A finding as the text format writes it, without its line end:
// `FILE: RECORD: severity: message [rule-id]`.
std::string finding_line(const ReportedFinding& reported);

// The text format's summary line, without its line end.
std::string summary_line(const Summary& summary);
