#include "native/library_digest.h"

#include <windows.h>

#include <bcrypt.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr size_t chunk_size = 0x10000;
constexpr ULONG digest_size = 32;

bool succeeded(NTSTATUS status) {
    return status == 0;
}

}  // namespace

bool verify_library_digest(const char* path, const char* expected_hex) {
    FILE* file = nullptr;
    if (fopen_s(&file, path, "rb") != 0 || file == nullptr) {
        return false;
    }

    unsigned char chunk[chunk_size];
    BCRYPT_ALG_HANDLE provider = nullptr;
    BCRYPT_HASH_HANDLE hash = nullptr;
    bool ok = succeeded(BCryptOpenAlgorithmProvider(&provider, BCRYPT_SHA256_ALGORITHM, nullptr, 0));
    if (ok) {
        ok = succeeded(BCryptCreateHash(provider, &hash, nullptr, 0, nullptr, 0, 0));
    }
    while (ok) {
        const size_t count = std::fread(chunk, 1, chunk_size, file);
        if (count == 0) {
            break;
        }
        ok = succeeded(BCryptHashData(hash, chunk, static_cast<ULONG>(count), 0));
    }
    if (std::ferror(file) != 0) {
        ok = false;
    }
    unsigned char digest[digest_size];
    if (ok) {
        ok = succeeded(BCryptFinishHash(hash, digest, digest_size, 0));
    }

    std::fclose(file);
    if (hash != nullptr) {
        BCryptDestroyHash(hash);
    }
    if (provider != nullptr) {
        BCryptCloseAlgorithmProvider(provider, 0);
    }
    if (!ok) {
        return false;
    }

    char digest_hex[digest_size * 2 + 1];
    for (ULONG i = 0; i < digest_size; ++i) {
        std::snprintf(digest_hex + 2 * i, sizeof digest_hex - 2 * i, "%02x", digest[i]);
    }
    return std::strcmp(digest_hex, expected_hex) == 0;
}
