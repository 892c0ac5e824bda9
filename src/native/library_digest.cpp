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

}  // namespace

bool hash_library_file(HANDLE file, char (&digest_hex)[digest_text_size]) {
    unsigned char chunk[chunk_size];
    BCRYPT_ALG_HANDLE provider = nullptr;
    BCRYPT_HASH_HANDLE hash = nullptr;
    bool ok = succeeded(BCryptOpenAlgorithmProvider(&provider, BCRYPT_SHA256_ALGORITHM, nullptr, 0));
    if (ok) {
        ok = succeeded(BCryptCreateHash(provider, &hash, nullptr, 0, nullptr, 0, 0));
    }
    while (ok) {
        DWORD count = 0;
        if (!ReadFile(file, chunk, chunk_size, &count, nullptr)) {
            ok = false;
        } else if (count == 0) {
            break;
        } else {
            ok = succeeded(BCryptHashData(hash, chunk, count, 0));
        }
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

bool verify_library_digest(HANDLE file, const char* expected_hex) {
    char digest_hex[digest_text_size];
    return hash_library_file(file, digest_hex) && std::strcmp(digest_hex, expected_hex) == 0;
}
