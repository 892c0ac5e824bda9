// The trace file named by STANDIN_TRACE: one line per event, appended and
// closed at once so that other writers of the same file interleave cleanly.
#pragma once

#include <string_view>

// Does nothing when STANDIN_TRACE is unset or empty.
void trace(std::string_view line);
