#pragma once

#include <windows.h>

#include <cstddef>

// 64 lowercase hexadecimal characters and the terminator.
inline constexpr std::size_t digest_text_size = 65;

// Reads the open file whole from where it stands and spells its SHA-256
// digest in lowercase hexadecimal. False when it cannot be read or hashed.
bool hash_library_file(HANDLE file, char (&digest_hex)[digest_text_size]);

// The same for bytes already in memory.
bool hash_bytes(const unsigned char* bytes, std::size_t size,
                char (&digest_hex)[digest_text_size]);

// True when the file's digest text equals expected_hex exactly.
bool verify_library_digest(HANDLE file, const char* expected_hex);
