/*
 * Builds the short texts that messages are put together from: cut-off lists, joined pieces and
 * counted nouns.
 */
#include "audit/check/labels.h"

std::string first_few(const std::vector<std::string>& items, std::size_t total) {
    std::string joined;
    for (std::size_t at = 0; at < items.size() && at < few; ++at) {
        joined += (at == 0 ? "" : ", ") + items[at];
    }
    const std::size_t shown = items.size() < few ? items.size() : few;
    // Measured against `total`, not the items kept: with 5 items kept of 8, all 5 are shown, then
    // "and 3 more".
    if (total > shown) {
        joined += " and " + std::to_string(total - shown) + " more";
    }
    return joined;
}

std::string joined(std::initializer_list<std::string_view> pieces) {
    std::size_t size = 0;
    for (const std::string_view piece : pieces) {
        size += piece.size();
    }
    std::string text;
    text.reserve(size);
    for (const std::string_view piece : pieces) {
        text += piece;
    }
    return text;
}

std::string counted(std::uint64_t count, const char* noun) {
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}
