#include "audit/check/formats.h"

std::unique_ptr<ReportFormat> make_text_format(ReportSink& out);
std::unique_ptr<ReportFormat> make_json_format(ReportSink& out);
std::unique_ptr<ReportFormat> make_junit_format(ReportSink& out);
std::unique_ptr<ReportFormat> make_html_format(ReportSink& out, std::size_t pictures);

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
    {"html", FormatKind::html, nullptr},  // made with its bound of pictures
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

std::unique_ptr<ReportFormat> make_format(FormatKind kind, ReportSink& out, std::size_t pictures) {
    if (kind == FormatKind::html) {
        return make_html_format(out, pictures);
    }
    for (const NamedFormat& format : named_formats) {
        if (format.kind == kind) {
            return format.make(out);
        }
    }
    return nullptr;
}
