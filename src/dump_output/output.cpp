#include "dump_output/output.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "json_writer/json_writer.h"

namespace {

bool stdout_is_console = false;

bool write_to_stdout(const char* bytes, std::size_t count) {
    const auto write = [](const char* piece, std::size_t size) {
        return std::fwrite(piece, 1, size, stdout) == size;
    };
    return stdout_is_console ? write_in_pieces(bytes, count, console_piece_size, write)
                             : write(bytes, count);
}

// Straight into the buffer: no number is longer than 11 characters.
template <typename Integer>
void write_decimal(Integer value) {
    constexpr std::size_t longest = 11;
    if (output_buffer::size - output_buffer::used < longest) {
        output_buffer::write_out(nullptr, 0);
    }
    char* const at = output_buffer::bytes + output_buffer::used;
    output_buffer::used += static_cast<std::size_t>(std::to_chars(at, at + longest, value).ptr - at);
}

// The bytes a JSON string holds as they are in every ANSI code page: ASCII
// but the control characters, the quote and the backslash.
struct PlainBytes {
    bool plain[256] = {};
    constexpr PlainBytes() {
        for (int byte = 0x20; byte < 0x80; ++byte) {
            plain[byte] = byte != '"' && byte != '\\';
        }
    }
};
constexpr PlainBytes plain_bytes;

// Writes a text that is plain ASCII needing no escape, as a JSON string,
// straight into the buffer while it reads it. False, with nothing written,
// for any other text, or when the buffer has no room for it.
bool write_plain_ascii_string(const char* text) {
    char* out = output_buffer::bytes + output_buffer::used;
    char* const end = output_buffer::bytes + output_buffer::size;
    if (end - out < 2) {
        return false;
    }
    *out++ = '"';
    for (; out < end - 1; ++out, ++text) {
        const auto byte = static_cast<unsigned char>(*text);
        if (byte == '\0') {
            *out++ = '"';
            output_buffer::used = static_cast<std::size_t>(out - output_buffer::bytes);
            return true;
        }
        if (!plain_bytes.plain[byte]) {
            return false;
        }
        *out = static_cast<char>(byte);
    }
    return false;
}

std::string ansi_to_utf8(const char* text) {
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

// Through one string kept from text to text, without a call to the heap once
// it is long enough.
void write_escaped(std::string_view utf8) {
    static std::string escaped;
    escaped.clear();
    append_json_string(escaped, utf8, nullptr);
    write_bytes(escaped.data(), escaped.size());
}

}  // namespace

void output_buffer::write_out(const char* rest, std::size_t count) {
    const std::size_t buffered = used;
    used = 0;
    if (!write_to_stdout(bytes, buffered)) {
        throw WriteFailure();
    }
    if (count > size) {
        if (!write_to_stdout(rest, count)) {
            throw WriteFailure();
        }
    } else {
        std::memcpy(bytes, rest, count);
        used = count;
    }
}

void open_document_output() {
    _setmode(_fileno(stdout), _O_BINARY);
    const HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD console_mode = 0;
    stdout_is_console = GetFileType(handle) == FILE_TYPE_CHAR &&
                        GetConsoleMode(handle, &console_mode) != FALSE;
}

void write_line_end() {
    write_text(json_line_end);
}

void write_number(int value) {
    write_decimal(value);
}

void write_number(long value) {
    write_decimal(value);
}

void write_number(unsigned value) {
    write_decimal(value);
}

void write_json_string(const char* text) {
    if (text == nullptr) {
        text = "";
    }
    if (write_plain_ascii_string(text)) {
        return;
    }
    // Every ANSI code page agrees with ASCII on its 128 characters, so an
    // ASCII text is its own UTF-8 and decodes in any of them.
    const char* end = text;
    while (static_cast<unsigned char>(*end) - 1u < 0x7fu) {
        ++end;
    }
    if (*end == '\0') {
        write_escaped(std::string_view(text, static_cast<size_t>(end - text)));
        return;
    }
    const std::string utf8 = ansi_to_utf8(text);
    write_escaped(utf8);
}

void write_hr_value(long result, const char* text) {
    write_number(result);
    write_piece<KeyPiece<',', member_key::value>>();
    if (result < 0) {
        write_text("null");
    } else {
        write_json_string(text);
    }
    write_char('}');
}

bool flush_output() {
    const std::size_t buffered = output_buffer::used;
    output_buffer::used = 0;
    const bool written = write_to_stdout(output_buffer::bytes, buffered);
    return std::fflush(stdout) == 0 && written && std::ferror(stdout) == 0;
}
