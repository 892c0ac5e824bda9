/*
 * Composes the one-line text in a free function because std::runtime_error needs it in the
 * initializer list; the offset is kept apart as a number too.
 */
#include "document/document.h"

namespace {

std::string message(const std::string& file, std::uint64_t offset, const std::string& reason,
                    const std::string& consequence) {
    std::string line = file + ": " + reason + " at byte " + std::to_string(offset);
    // An empty consequence leaves the line ending at the number.
    if (!consequence.empty()) {
        line += ": " + consequence;
    }
    return line;
}

}  // namespace

DocumentError::DocumentError(const std::string& file, std::uint64_t offset,
                             const std::string& reason, const std::string& consequence)
    : std::runtime_error(message(file, offset, reason, consequence)), offset_(offset) {}
