// Everything the tool writes goes through these. Standard output carries the
// document, through one buffer in front of the C runtime's stream.
#pragma once

#include <cstddef>
#include <cstring>
#include <stdexcept>

#include "member_keys/member_keys.h"

// Standard output took less than it was given (disk full, closed pipe).
class WriteFailure : public std::runtime_error {
public:
    WriteFailure() : std::runtime_error("standard output") {}
};

// A console on Windows 7 and 8 fails a single write of more than about
// 64 KiB; the buffer is larger, so a console gets it in pieces of this size.
inline constexpr std::size_t console_piece_size = std::size_t{1} << 15;

// Hands `count` bytes to `write` (bytes, count -> whether it took them all)
// in order, in pieces of at most `largest` bytes. False at the first piece
// that is not taken, and nothing after it is handed on.
template <typename Write>
bool write_in_pieces(const char* bytes, std::size_t count, std::size_t largest, Write write) {
    for (std::size_t at = 0; at < count; at += largest) {
        if (!write(bytes + at, count - at < largest ? count - at : largest)) {
            return false;
        }
    }
    return true;
}

// Puts standard output in binary mode, before the document's first byte: the
// document holds no line end but its last, written by write_line_end().
void open_document_output();

// The document's pieces are small and many: they gather in one buffer,
// which goes to standard output whenever it is full. Inline, so that a fixed
// piece costs a copy and no call.
namespace output_buffer {

inline constexpr std::size_t size = std::size_t{1} << 18;
inline char bytes[size];
inline std::size_t used = 0;

// Writes the buffer to standard output, then `count` bytes that did not fit.
// Raises WriteFailure when the stream takes less.
void write_out(const char* rest, std::size_t count);

}  // namespace output_buffer

inline void write_bytes(const char* piece, std::size_t count) {
    if (count > output_buffer::size - output_buffer::used) {
        output_buffer::write_out(piece, count);
        return;
    }
    std::memcpy(output_buffer::bytes + output_buffer::used, piece, count);
    output_buffer::used += count;
}

// A fixed piece of the document, as it stands.
inline void write_text(const char* piece) {
    write_bytes(piece, std::strlen(piece));
}

// The document's one line end, after its last byte: a JSON file's, the
// same on every platform.
void write_line_end();

// A piece made at compile time, as it stands: Piece::text, Piece::size bytes
// (a KeyPiece of member_keys/member_keys.h).
template <class Piece>
void write_piece() {
    write_bytes(Piece::text.data(), Piece::size);
}

// One byte, unchanged.
inline void write_char(char byte) {
    write_bytes(&byte, 1);
}

// Numbers in signed or unsigned decimal, with no sign for positive values,
// no padding and no grouping.
void write_number(int value);
void write_number(long value);
void write_number(unsigned value);

// A vendor text (ANSI code page, may be null) as one JSON string in UTF-8.
// Converts the whole text before writing, so it writes all or nothing; a
// failed conversion raises a runtime_error.
void write_json_string(const char* text);

// The rest of a getter member after its "hr" key: result,"value":text}
// with null for a negative result.
void write_hr_value(long result, const char* text);

// ,"key":{"hr":result,"value":text} with null for a negative result.
template <const char* Key>
void write_hr_value_field(long result, const char* text) {
    write_piece<KeyPiece<',', Key, '{'>>();
    write_piece<KeyPiece<'\0', member_key::hr>>();
    write_hr_value(result, text);
}

// Writes and flushes everything still in the buffer. False when the stream
// reports a write error; raises nothing.
bool flush_output();
