/*
 * Copies a library's pinned digest out of a module's resources once its size and characters have
 * been checked. The caller's buffer is written only on success.
 */
#include "native/pinned_digest.h"

#include <cstring>

bool is_digest_text(const char* text, std::size_t length) {
    if (length != pinned_digest_length) {
        return false;
    }
    for (std::size_t i = 0; i < length; ++i) {
        const char c = text[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

bool read_pinned_digest(HMODULE module, const NativeLibrary& library,
                        char (&digest_hex)[digest_text_size]) {
    const HRSRC resource =
        FindResourceA(module, MAKEINTRESOURCEA(library.pin_resource), pinned_digest_type);
    if (resource == nullptr) {
        return false;
    }
    const DWORD size = SizeofResource(module, resource);
    const HGLOBAL loaded = LoadResource(module, resource);
    const void* data = loaded == nullptr ? nullptr : LockResource(loaded);
    // Resource data need not end in a null, so its size is passed along; a wrong size is refused
    // before any character is read.
    if (data == nullptr || !is_digest_text(static_cast<const char*>(data), size)) {
        return false;
    }
    std::memcpy(digest_hex, data, pinned_digest_length);
    // The 64 characters fill indexes 0 to 63, leaving the last place for the terminator.
    digest_hex[pinned_digest_length] = '\0';
    return true;
}
