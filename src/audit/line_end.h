// How the lines of a text report and of standard error end: as text files'
// lines do where the program runs. The other formats end theirs in CR LF
// everywhere, so that their bytes are the same on every platform.
#pragma once

#ifdef _WIN32
inline constexpr char text_line_end[] = "\r\n";
#else
inline constexpr char text_line_end[] = "\n";
#endif
