// Everything the tool writes goes through these. Standard output carries the
// document; each piece is handed on as it is produced, through a buffer in
// front of the C runtime's stream.
#pragma once

#include <cstddef>
#include <cstring>

void write_bytes(const char* bytes, std::size_t count);

// A fixed piece of the document, as it stands.
inline void write_text(const char* piece) {
    write_bytes(piece, std::strlen(piece));
}

// One byte, unchanged.
void write_char(char byte);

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
