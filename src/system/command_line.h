// The arguments as the program was given them. The C runtime hands main the
// command line converted to the ANSI code page, where a character the code
// page lacks becomes a look-alike ("ａ" becomes "a") or "?": a path with one
// would name another file. The wide command line tells.
#pragma once

#include <string>
#include <vector>

// Splits a command line as the C runtime does: the program name up to the
// first space or tab, or between quotes; then arguments separated by spaces
// and tabs, quotes grouping and dropped, "" inside quotes giving one quote,
// 2n backslashes before a quote giving n and the quote grouping, 2n+1
// giving n and a literal quote, other backslashes literal.
std::vector<std::wstring> split_command_line(const std::wstring& line);

// The position (from 1) of the first argument after the program name that
// the ANSI code page cannot hold exactly, 0 when they all can.
int first_inexact_argument();

// The one line that says so, without its line end.
std::string inexact_argument_message(int position);
