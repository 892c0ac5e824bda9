/*
 * Ties each FormatKind to its name, its maker and whether it locates findings, in one constant
 * table that the public functions read. A new kind needs its row at the enum's position, since the
 * value is the index.
 */
#include "audit/check/formats.h"

#include "audit/format_table.h"

std::unique_ptr<ReportFormat> make_text_format(ReportSink& out);
std::unique_ptr<ReportFormat> make_json_format(ReportSink& out);
std::unique_ptr<ReportFormat> make_junit_format(ReportSink& out);
std::unique_ptr<ReportFormat> make_sarif_format(ReportSink& out);
std::unique_ptr<ReportFormat> make_codequality_format(ReportSink& out);
std::unique_ptr<ReportFormat> make_html_format(ReportSink& out, std::size_t pictures);

namespace {

struct NamedFormat {
    std::string_view name;
    FormatKind kind;
    // Null for html, whose maker takes a second argument and so does not fit this type.
    std::unique_ptr<ReportFormat> (*make)(ReportSink& out);
    bool located;
};
constexpr NamedFormat named_formats[] = {
    {"text", FormatKind::text, make_text_format, false},
    {"json", FormatKind::json, make_json_format, false},
    {"junit", FormatKind::junit, make_junit_format, false},
    {"sarif", FormatKind::sarif, make_sarif_format, true},
    {"codequality", FormatKind::codequality, make_codequality_format, true},
    {"html", FormatKind::html, nullptr, false},  // made with its bound of pictures
};

static_assert(listed_in_enum_order(named_formats), "named_format() indexes the table by the enum");

const NamedFormat& named_format(FormatKind kind) {
    return named_formats[static_cast<std::size_t>(kind)];
}

}  // namespace

std::vector<std::string_view> format_choices() {
    return names_of(named_formats);
}

bool locates_findings(FormatKind kind) {
    return named_format(kind).located;
}

std::unique_ptr<ReportFormat> make_format(FormatKind kind, ReportSink& out, std::size_t pictures) {
    // html is picked out before the table is used, as its null maker must not be called; the other
    // formats ignore `pictures`.
    return kind == FormatKind::html ? make_html_format(out, pictures) : named_format(kind).make(out);
}
