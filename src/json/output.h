// Everything the tool writes goes through these. Standard output carries the
// document; each piece is handed on as it is produced, through a buffer in
// front of the C runtime's stream.
#pragma once

#if defined(__GNUC__)
#define COMPLIB_PRINTF_FORMAT(format_index, first_argument) \
    __attribute__((format(printf, format_index, first_argument)))
#else
#define COMPLIB_PRINTF_FORMAT(format_index, first_argument)
#endif

// Formatted print to standard output, with printf's meaning for the
// conversions the document uses: %d, %ld, %u, %s, %c and %04x.
void write_format(const char* format, ...) COMPLIB_PRINTF_FORMAT(1, 2);

// One byte to standard output, unchanged.
void write_char(char byte);

// A vendor text (ANSI code page, may be null) as one JSON string in UTF-8.
// Converts the whole text before writing, so it writes all or nothing; a
// failed conversion raises a runtime_error.
void write_json_string(const char* text);

// ,"key":{"hr":result,"value":text} with null for a negative result.
void write_hr_value_field(const char* key, long result, const char* text);

// Hands everything written so far to standard output and flushes it. False
// when the stream reports a write error.
bool flush_output();
