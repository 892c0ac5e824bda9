#include "native/library_digest.h"

#include <windows.h>

#include <bcrypt.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr DWORD chunk_size = 0x10000;
constexpr ULONG digest_size = 32;
static_assert(digest_text_size == digest_size * 2 + 1);

bool succeeded(NTSTATUS status) {
    return status == 0;
}

// Opens a SHA-256 hash, lets `feed` hand it the bytes (false when they could
// not all be had or hashed), and spells the digest in lowercase hexadecimal.
template <typename Feed>
bool digest_of(Feed feed, char (&digest_hex)[digest_text_size]) {
    BCRYPT_ALG_HANDLE provider = nullptr;
    BCRYPT_HASH_HANDLE hash = nullptr;
    bool ok = succeeded(BCryptOpenAlgorithmProvider(&provider, BCRYPT_SHA256_ALGORITHM, nullptr, 0));
    if (ok) {
        ok = succeeded(BCryptCreateHash(provider, &hash, nullptr, 0, nullptr, 0, 0));
    }
    if (ok) {
        ok = feed(hash);
    }
    unsigned char digest[digest_size];
    if (ok) {
        ok = succeeded(BCryptFinishHash(hash, digest, digest_size, 0));
    }

    if (hash != nullptr) {
        BCryptDestroyHash(hash);
    }
    if (provider != nullptr) {
        BCryptCloseAlgorithmProvider(provider, 0);
    }
    if (!ok) {
        return false;
    }

    for (ULONG i = 0; i < digest_size; ++i) {
        std::snprintf(digest_hex + 2 * i, sizeof digest_hex - 2 * i, "%02x", digest[i]);
    }
    return true;
}

}  // namespace

bool hash_library_file(HANDLE file, char (&digest_hex)[digest_text_size]) {
    return digest_of(
        [file](BCRYPT_HASH_HANDLE hash) {
            unsigned char chunk[chunk_size];
            for (;;) {
                DWORD count = 0;
                if (!ReadFile(file, chunk, chunk_size, &count, nullptr)) {
                    return false;
                }
                if (count == 0) {
                    return true;
                }
                if (!succeeded(BCryptHashData(hash, chunk, count, 0))) {
                    return false;
                }
            }
        },
        digest_hex);
}

bool hash_bytes(const unsigned char* bytes, std::size_t size,
                char (&digest_hex)[digest_text_size]) {
    return digest_of(
        [bytes, size](BCRYPT_HASH_HANDLE hash) {
            for (std::size_t at = 0; at < size; at += chunk_size) {
                const DWORD count =
                    static_cast<DWORD>(size - at < chunk_size ? size - at : chunk_size);
                if (!succeeded(BCryptHashData(hash, const_cast<unsigned char*>(bytes + at), count,
                                              0))) {
                    return false;
                }
            }
            return true;
        },
        digest_hex);
}

bool verify_library_digest(HANDLE file, const char* expected_hex) {
    char digest_hex[digest_text_size];
    return hash_library_file(file, digest_hex) && std::strcmp(digest_hex, expected_hex) == 0;
}
