/*
 * Formats the document's values straight to stdout: JSON strings, and getter members that pair a
 * result with its text. Text in the ANSI code page goes through UTF-16 to UTF-8 before it is
 * escaped byte by byte, and a negative result puts null in place of the text.
 */
#include "json/output.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::string ansi_to_utf8(const char* text) {
    // The length -1 makes the count include the terminating zero, so a valid text gives at least 1
    // and 0 can only mean failure.
    const int wide_count = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text, -1, nullptr, 0);
    if (wide_count == 0) {
        throw std::runtime_error("Metadata encoding is invalid for the native ANSI code page");
    }
    std::vector<wchar_t> wide(static_cast<size_t>(wide_count));
    if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text, -1, wide.data(), wide_count) == 0) {
        throw std::runtime_error("ANSI decoding failed");
    }

    // The terminating zero is left out, so nothing writes one into the result.
    const int wide_length = wide_count - 1;
    const int utf8_count = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(),
                                               wide_length, nullptr, 0, nullptr, nullptr);
    if (utf8_count == 0) {
        throw std::runtime_error("UTF-8 conversion failed");
    }
    std::string utf8(static_cast<size_t>(utf8_count), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), wide_length, &utf8[0],
                            utf8_count, nullptr, nullptr) == 0) {
        throw std::runtime_error("UTF-8 conversion failed");
    }
    return utf8;
}

}  // namespace

void write_format(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stdout, format, arguments);
    va_end(arguments);
}

void write_char(char byte) {
    std::fputc(static_cast<unsigned char>(byte), stdout);
}

void write_json_string(const char* text) {
    // Empty text skips the conversion: without its terminator it has no wide characters, for which
    // WideCharToMultiByte returns 0, and that would raise as a failure.
    const std::string utf8 = (text == nullptr || *text == '\0') ? std::string() : ansi_to_utf8(text);
    write_char('"');
    for (const char byte : utf8) {
        const auto value = static_cast<unsigned char>(byte);
        if (value == '"' || value == '\\') {
            write_format("\\%c", value);
        } else if (value < 0x20) {
            write_format("\\u%04x", value);
        } else {
            write_char(byte);
        }
    }
    write_char('"');
}

// The leading comma means that the object must already hold a member.
void write_hr_value_field(const char* key, long result, const char* text) {
    write_char(',');
    write_json_string(key);
    write_format(":{\"hr\":%ld,\"value\":", result);
    if (result < 0) {
        write_format("null");
    } else {
        write_json_string(text);
    }
    write_char('}');
}
