#include "audit/diff/diff_report.h"

#include "audit/line_end.h"
#include "document/json_string.h"

namespace {

// The parts the text names of a cell's impact; the JSON has them all.
constexpr std::size_t text_part_names = 5;

// "1 part", "3 parts".
std::string parts_counted(std::uint64_t count) {
    return std::to_string(count) + (count == 1 ? " part" : " parts");
}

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
    return line + text_line_end;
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

// Where the parts of the impact's cell are listed: here (none), or at the
// path of the earlier impact of its name.
std::optional<std::string> listed_elsewhere(const CellImpact& impact, const PlacingParts& parts,
                                            PartListing& listing) {
    const std::optional<std::uint32_t> listed = listing.listed_at(parts, impact.occurrence);
    // Two impacts of one name are two records of it: the name is ambiguous.
    return listed ? std::optional<std::string>(record_path(impact.record, *listed, true)) : std::nullopt;
}

std::string text_impact(const CellImpact& impact, PartListing& listing) {
    const PartPlacements& placements = listing.placements();
    const PlacingParts parts = placements.parts_placing(impact.record);
    if (parts.empty()) {
        return "placed " + impact.path + " by no part" + text_line_end;
    }
    std::string line = "placed " + impact.path + " by " + parts_counted(parts.size());
    line += impact.breaking ? ", affected: " : ": ";
    if (const std::optional<std::string> elsewhere = listed_elsewhere(impact, parts, listing)) {
        return line + "listed at " + *elsewhere + text_line_end;
    }
    std::size_t named = 0;
    for (const std::uint32_t part : parts) {
        if (named == text_part_names) {
            return line + " and " + std::to_string(parts.size() - named) + " more" + text_line_end;
        }
        if (named++ > 0) {
            line += ", ";
        }
        append_json_string(line, placements.part_name(part));
    }
    return line + text_line_end;
}

std::string json_impact(const CellImpact& impact, PartListing& listing, bool first) {
    const PartPlacements& placements = listing.placements();
    const PlacingParts parts = placements.parts_placing(impact.record);
    std::string object = first ? "{" : ",{";
    object += "\"record\":" + json_string(impact.record);
    object += ",\"path\":" + json_string(impact.path);
    object += std::string(",\"affected\":") + (impact.breaking ? "true" : "false");
    if (const std::optional<std::string> elsewhere = listed_elsewhere(impact, parts, listing)) {
        return object + ",\"parts_at\":" + json_string(*elsewhere) + "}";
    }
    object += ",\"parts\":[";
    const char* separator = "";
    for (const std::uint32_t part : parts) {
        object += separator;
        append_json_string(object, placements.part_name(part));
        separator = ",";
    }
    return object + "]}";
}

}  // namespace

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

std::string record_path(const std::string& record, std::uint32_t occurrence, bool record_ambiguous) {
    std::string path = json_string(record);
    if (record_ambiguous) {
        path += " #" + std::to_string(occurrence);
    }
    return path;
}

std::string change_path(const Change& change, bool record_ambiguous) {
    if (!change.record) {
        return change.path;
    }
    std::string path = record_path(*change.record, change.record_occurrence, record_ambiguous);
    if (!change.path.empty()) {
        path += " / " + change.path;
    }
    return path;
}

std::string report_head(DiffFormat format, DocumentMode mode, const DiffCounts& counts) {
    if (format == DiffFormat::text) {
        return std::to_string(counts.added) + " added, " + std::to_string(counts.removed) + " removed, " +
               std::to_string(counts.changed) + " changed, " + std::to_string(counts.renumbered) +
               " renumbered; " + std::to_string(counts.breaking) + " breaking" +
               (counts.affected_parts ? "; " + parts_counted(*counts.affected_parts) + " affected" : "") + text_line_end;
    }
    return std::string("{\"report\":\"complib-audit diff\",\"mode\":") +
           (mode == DocumentMode::cell ? "\"cell\"" : "\"parts\"") +
           ",\"summary\":{\"added\":" + std::to_string(counts.added) +
           ",\"removed\":" + std::to_string(counts.removed) + ",\"changed\":" + std::to_string(counts.changed) +
           ",\"renumbered\":" + std::to_string(counts.renumbered) +
           ",\"breaking\":" + std::to_string(counts.breaking) +
           (counts.affected_parts ? ",\"affected_parts\":" + std::to_string(*counts.affected_parts) : "") +
           "},\"changes\":[";
}

std::string report_change(DiffFormat format, const Change& change, const std::string& path, bool first) {
    return format == DiffFormat::text ? text_change(change, path) : json_change(change, path, first);
}

std::string report_impact_head(DiffFormat format) {
    return format == DiffFormat::text ? std::string() : std::string("],\"impact\":[");
}

std::string report_impact(DiffFormat format, const CellImpact& impact, PartListing& listing, bool first) {
    return format == DiffFormat::text ? text_impact(impact, listing) : json_impact(impact, listing, first);
}

std::string report_end(DiffFormat format) {
    // The JSON report's bytes are the same on every platform.
    return format == DiffFormat::text ? std::string() : std::string("]}\r\n");
}
