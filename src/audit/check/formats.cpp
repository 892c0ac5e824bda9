#include "audit/check/formats.h"

std::unique_ptr<ReportFormat> make_text_format(ReportSink& out);
std::unique_ptr<ReportFormat> make_json_format(ReportSink& out);
std::unique_ptr<ReportFormat> make_junit_format(ReportSink& out);

namespace {

struct NamedFormat {
    std::string_view name;
    FormatKind kind;
    std::unique_ptr<ReportFormat> (*make)(ReportSink& out);
};
const NamedFormat named_formats[] = {
    {"text", FormatKind::text, make_text_format},
    {"json", FormatKind::json, make_json_format},
    {"junit", FormatKind::junit, make_junit_format},
};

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
    const std::size_t count = sizeof named_formats / sizeof named_formats[0];
    for (std::size_t at = 0; at < count; ++at) {
        names += (at == 0 ? "" : at + 1 == count ? " or " : ", ") + std::string(named_formats[at].name);
    }
    return names;
}

std::unique_ptr<ReportFormat> make_format(FormatKind kind, ReportSink& out) {
    for (const NamedFormat& format : named_formats) {
        if (format.kind == kind) {
            return format.make(out);
        }
    }
    return nullptr;
}
