#pragma once

// True when the file at path could be read whole and hashed, and its SHA-256
// digest, spelled in lowercase hexadecimal, equals expected_hex exactly.
bool verify_library_digest(const char* path, const char* expected_hex);
