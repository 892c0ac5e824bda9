// How the audit's outputs end their lines, for every command and format.
// The text report, the help and standard error end theirs as text files'
// lines do where the program runs: a person reads them there. Every other
// format (json, junit, sarif, codequality and the html pages) ends each of
// its lines in CR LF, the JSON files' line end, on every platform, so that
// its bytes are the same wherever it is written.
#pragma once

#include <string>

#include "json_writer/json_writer.h"

inline const std::string report_line_end = json_line_end;

#ifdef _WIN32
inline const std::string text_line_end = json_line_end;
#else
inline const std::string text_line_end = "\n";
#endif
