// Everything the tool writes goes through these. Standard output carries the
// document; each piece is handed on as it is produced, through blocks in
// front of the C runtime's stream.
#pragma once

#include <cstddef>
#include <cstring>

// The document's pieces are small and many: they gather in a block, and full
// blocks reach the C runtime's stream while the next one fills. Inline, so
// that a fixed piece costs a copy and no call.
namespace output_buffer {

inline constexpr std::size_t block_size = std::size_t{1} << 18;
inline char blocks[2][block_size];
inline char* block = blocks[0];
inline std::size_t used = 0;

// Hands the block on to standard output, then `count` bytes that did not fit.
void hand_on(const char* rest, std::size_t count);

}  // namespace output_buffer

inline void write_bytes(const char* piece, std::size_t count) {
    if (count > output_buffer::block_size - output_buffer::used) {
        output_buffer::hand_on(piece, count);
        return;
    }
    std::memcpy(output_buffer::block + output_buffer::used, piece, count);
    output_buffer::used += count;
}

// A fixed piece of the document, as it stands.
inline void write_text(const char* piece) {
    write_bytes(piece, std::strlen(piece));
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

// ,"key":{"hr":result,"value":text} with null for a negative result.
void write_hr_value_field(const char* key, long result, const char* text);

// Hands everything written so far to standard output and flushes it. False
// when the stream reports a write error.
bool flush_output();
