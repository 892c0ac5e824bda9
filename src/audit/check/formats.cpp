#include "audit/check/formats.h"

#include <iterator>

std::unique_ptr<ReportFormat> make_text_format(ReportSink& out);
std::unique_ptr<ReportFormat> make_json_format(ReportSink& out);
std::unique_ptr<ReportFormat> make_junit_format(ReportSink& out);
std::unique_ptr<ReportFormat> make_sarif_format(ReportSink& out);
std::unique_ptr<ReportFormat> make_codequality_format(ReportSink& out);

namespace {

struct NamedFormat {
    std::string_view name;
    FormatKind kind;
    std::unique_ptr<ReportFormat> (*make)(ReportSink& out);
    bool located;
};
const NamedFormat named_formats[] = {
    {"text", FormatKind::text, make_text_format, false},
    {"json", FormatKind::json, make_json_format, false},
    {"junit", FormatKind::junit, make_junit_format, false},
    {"sarif", FormatKind::sarif, make_sarif_format, true},
    {"codequality", FormatKind::codequality, make_codequality_format, true},
};

const NamedFormat& named_format(FormatKind kind) {
    for (const NamedFormat& format : named_formats) {
        if (format.kind == kind) {
            return format;
        }
    }
    return named_formats[0];
}

}  // namespace

std::optional<FormatKind> format_by_name(std::string_view name) {
    for (const NamedFormat& format : named_formats) {
        if (format.name == name) {
            return format.kind;
        }
    }
    return std::nullopt;
}

std::string format_names() {
    std::string names;
    const std::size_t count = std::size(named_formats);
    for (std::size_t at = 0; at < count; ++at) {
        names += at == 0 ? "" : at + 1 == count ? " or " : ", ";
        names += named_formats[at].name;
    }
    return names;
}

bool locates_findings(FormatKind kind) {
    return named_format(kind).located;
}

std::unique_ptr<ReportFormat> make_format(FormatKind kind, ReportSink& out) {
    return named_format(kind).make(out);
}
