/*
 * Bridges ANSI paths to the UTF-16 file comparison.
 */
#include "pin/same_file.h"

#include "system/file_identity.h"
#include "system/full_path.h"

std::wstring ansi_wide(const std::string& text) {
    // The first call only measures; invalid characters make it return 0, as does empty text, and
    // the result is then empty.
    const int length = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text.data(),
                                           static_cast<int>(text.size()), nullptr, 0);
    std::wstring converted(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
    if (length <= 0 ||
        MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                            &converted[0], length) != length) {
        return std::wstring();
    }
    return converted;
}

bool same_file(const std::string& first, const std::string& second) {
    // The wide arguments select the other overload, so this does not call itself.
    return same_file(ansi_wide(absolute_path(first)), ansi_wide(absolute_path(second)));
}
