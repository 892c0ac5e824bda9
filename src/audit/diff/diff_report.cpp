#include "audit/diff/diff_report.h"

#include "document/json_string.h"

namespace {

const char crlf[] = "\r\n";

std::string bare_value(DiffFormat format, const Value& value) {
    switch (value.type) {
    case Value::Type::null:
        return "null";
    case Value::Type::integer:
        return std::to_string(value.integer);
    case Value::Type::text:
        return json_string(value.text);
    case Value::Type::xy: {
        const char* separator = format == DiffFormat::json ? "," : ", ";
        return "[" + std::to_string(value.xy.first) + separator + std::to_string(value.xy.second) + "]";
    }
    }
    return "null";
}

std::string json_value(const Value& value) {
    if (!value.hr) {
        return bare_value(DiffFormat::json, value);
    }
    return "{\"hr\":" + std::to_string(*value.hr) + ",\"value\":" + bare_value(DiffFormat::json, value) + "}";
}

std::string text_value(const Value& value) {
    std::string text = bare_value(DiffFormat::text, value);
    if (value.hr) {
        text += " (hr " + std::to_string(*value.hr) + ")";
    }
    return text;
}

bool element_change(const Change& change) {
    return change.kind == ChangeKind::added || change.kind == ChangeKind::removed;
}

std::string text_change(const Change& change, const std::string& path) {
    std::string line = std::string(change_kind_name(change.kind)) + " " + path;
    if (element_change(change)) {
        const Value& id = change.kind == ChangeKind::added ? change.new_value : change.old_value;
        line += " (id " + bare_value(DiffFormat::text, id) + ")";
    } else {
        line += ": " + text_value(change.old_value) + " -> " + text_value(change.new_value);
    }
    if (change.breaking) {
        line += " [breaking]";
    }
    if (change.ambiguous) {
        line += " [ambiguous key]";
    }
    return line + crlf;
}

std::string json_change(const Change& change, const std::string& path, bool first) {
    std::string object = first ? "{" : ",{";
    object += "\"kind\":" + json_string(change_kind_name(change.kind));
    object += ",\"record\":" + (change.record ? json_string(*change.record) : std::string("null"));
    object += ",\"path\":" + json_string(path);
    object += std::string(",\"breaking\":") + (change.breaking ? "true" : "false");
    object += std::string(",\"ambiguous\":") + (change.ambiguous ? "true" : "false");
    object += ",\"old\":" + json_value(change.old_value);
    object += ",\"new\":" + json_value(change.new_value);
    return object + "}";
}

}  // namespace

std::optional<DiffFormat> diff_format_by_name(std::string_view name) {
    if (name == "text") {
        return DiffFormat::text;
    }
    if (name == "json") {
        return DiffFormat::json;
    }
    if (name == "html") {
        return DiffFormat::html;
    }
    return std::nullopt;
}

void DiffCounts::count(const Change& change) {
    switch (change.kind) {
    case ChangeKind::added: ++added; break;
    case ChangeKind::removed: ++removed; break;
    case ChangeKind::changed: ++changed; break;
    case ChangeKind::renumbered: ++renumbered; break;
    }
    if (change.breaking) {
        ++breaking;
    }
}

std::string change_path(const Change& change, bool record_ambiguous) {
    if (!change.record) {
        return change.path;
    }
    std::string path = json_string(*change.record);
    if (record_ambiguous) {
        path += " #" + std::to_string(change.record_occurrence);
    }
    if (!change.path.empty()) {
        path += " / " + change.path;
    }
    return path;
}

std::string report_head(DiffFormat format, DocumentMode mode, const DiffCounts& counts) {
    if (format == DiffFormat::text) {
        return std::to_string(counts.added) + " added, " + std::to_string(counts.removed) + " removed, " +
               std::to_string(counts.changed) + " changed, " + std::to_string(counts.renumbered) +
               " renumbered; " + std::to_string(counts.breaking) + " breaking" + crlf;
    }
    return std::string("{\"report\":\"complib-audit diff\",\"mode\":") +
           (mode == DocumentMode::cell ? "\"cell\"" : "\"parts\"") +
           ",\"summary\":{\"added\":" + std::to_string(counts.added) +
           ",\"removed\":" + std::to_string(counts.removed) + ",\"changed\":" + std::to_string(counts.changed) +
           ",\"renumbered\":" + std::to_string(counts.renumbered) +
           ",\"breaking\":" + std::to_string(counts.breaking) + "},\"changes\":[";
}

std::string report_change(DiffFormat format, const Change& change, const std::string& path, bool first) {
    return format == DiffFormat::text ? text_change(change, path) : json_change(change, path, first);
}

std::string report_end(DiffFormat format) {
    return format == DiffFormat::text ? std::string() : std::string("]}") + crlf;
}
