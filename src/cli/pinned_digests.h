#pragma once

// SHA-256 digests, in lowercase hexadecimal, of the one build of each vendor
// library whose interface the tool was written for. Fixed when the tool is built.
extern const char pinned_cell_library_digest[65];
extern const char pinned_parts_library_digest[65];
