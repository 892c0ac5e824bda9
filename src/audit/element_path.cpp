/*
 * Builds an element's label from its kind and its name as a JSON string or a bare null, so an
 * element named "null" (quoted) stays distinct from one without a name.
 */
#include "audit/element_path.h"

#include "document/json_string.h"

std::string element_label(std::string_view kind, const std::optional<std::string>& name, bool ambiguous,
                          std::uint32_t occurrence) {
    std::string label = name ? elements_named(kind, *name) : std::string(kind) + " null";
    if (ambiguous) {
        label += " #" + std::to_string(occurrence);
    }
    return label;
}

std::string elements_named(std::string_view kind, std::string_view name) {
    std::string label(kind);
    label += ' ';
    append_json_string(label, name);
    return label;
}
