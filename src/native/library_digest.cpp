/*
 * Computes SHA-256 digests of a file or a block of memory as lowercase hexadecimal, and compares a
 * file's with an expected one. digest_of holds the whole sequence of provider, hash, feeding,
 * finishing and cleanup, while its callers supply only a lambda that feeds the bytes in chunks.
 * The hash functions are looked up anew for each digest, and a failed step comes back as false.
 */
#include "native/library_digest.h"

#include <windows.h>

#include <bcrypt.h>

#include <cstdio>
#include <cstring>

#include "native/module.h"
#include "system/dll_search.h"

namespace {

constexpr DWORD chunk_size = 0x10000;
constexpr ULONG digest_size = 32;
static_assert(digest_text_size == digest_size * 2 + 1);

// Stricter than the sign test usual for NTSTATUS: a positive, informational status counts as
// failure too.
bool succeeded(NTSTATUS status) {
    return status == 0;
}

// The hash functions of bcrypt.dll, which is not one of the DLLs Windows
// always takes from System32: imported, a bcrypt.dll beside the tool would
// run before main. Loaded from System32 at run time instead.
using OpenAlgorithmProviderFn = NTSTATUS(WINAPI*)(BCRYPT_ALG_HANDLE* provider, LPCWSTR algorithm,
                                                  LPCWSTR implementation, ULONG flags);
using CreateHashFn = NTSTATUS(WINAPI*)(BCRYPT_ALG_HANDLE provider, BCRYPT_HASH_HANDLE* hash,
                                       PUCHAR object, ULONG object_size, PUCHAR secret,
                                       ULONG secret_size, ULONG flags);
using HashDataFn = NTSTATUS(WINAPI*)(BCRYPT_HASH_HANDLE hash, PUCHAR input, ULONG size,
                                     ULONG flags);
using FinishHashFn = NTSTATUS(WINAPI*)(BCRYPT_HASH_HANDLE hash, PUCHAR output, ULONG size,
                                       ULONG flags);
using DestroyHashFn = NTSTATUS(WINAPI*)(BCRYPT_HASH_HANDLE hash);
using CloseAlgorithmProviderFn = NTSTATUS(WINAPI*)(BCRYPT_ALG_HANDLE provider, ULONG flags);

struct HashFunctions {
    OpenAlgorithmProviderFn open_provider;
    CreateHashFn create_hash;
    HashDataFn hash_data;
    FinishHashFn finish_hash;
    DestroyHashFn destroy_hash;
    CloseAlgorithmProviderFn close_provider;

    explicit HashFunctions(HMODULE bcrypt)
        : open_provider(find<OpenAlgorithmProviderFn>(bcrypt, "BCryptOpenAlgorithmProvider")),
          create_hash(find<CreateHashFn>(bcrypt, "BCryptCreateHash")),
          hash_data(find<HashDataFn>(bcrypt, "BCryptHashData")),
          finish_hash(find<FinishHashFn>(bcrypt, "BCryptFinishHash")),
          destroy_hash(find<DestroyHashFn>(bcrypt, "BCryptDestroyHash")),
          close_provider(find<CloseAlgorithmProviderFn>(bcrypt, "BCryptCloseAlgorithmProvider")) {}

    bool complete() const {
        return open_provider && create_hash && hash_data && finish_hash && destroy_hash &&
               close_provider;
    }

private:
    template <typename Fn>
    static Fn find(HMODULE module, const char* name) {
        // A null module gives null pointers, so a DLL that did not load and a missing export both
        // show up in complete().
        return module == nullptr ? nullptr : export_as<Fn>(GetProcAddress(module, name));
    }
};

// Opens a SHA-256 hash, lets `feed` hand it the bytes (false when they could
// not all be had or hashed), and spells the digest in lowercase hexadecimal.
template <typename Feed>
bool digest_of(Feed feed, char (&digest_hex)[digest_text_size]) {
    const ModuleGuard bcrypt(load_system_library("bcrypt.dll"));
    const HashFunctions api(bcrypt.get());
    if (!api.complete()) {
        return false;
    }
    // Null until opened, so that the cleanup below releases just what was obtained, whichever step
    // failed.
    BCRYPT_ALG_HANDLE provider = nullptr;
    BCRYPT_HASH_HANDLE hash = nullptr;
    bool ok = succeeded(api.open_provider(&provider, BCRYPT_SHA256_ALGORITHM, nullptr, 0));
    if (ok) {
        // The null object buffer leaves its allocation to bcrypt, and the null secret makes this a
        // plain hash, not an HMAC.
        ok = succeeded(api.create_hash(provider, &hash, nullptr, 0, nullptr, 0, 0));
    }
    if (ok) {
        ok = feed(api, hash);
    }
    unsigned char digest[digest_size];
    if (ok) {
        ok = succeeded(api.finish_hash(hash, digest, digest_size, 0));
    }

    // Runs on failure too; the hash goes before the provider it was created from.
    if (hash != nullptr) {
        api.destroy_hash(hash);
    }
    if (provider != nullptr) {
        api.close_provider(provider, 0);
    }
    if (!ok) {
        return false;
    }

    // Byte i fills characters 2i and 2i+1, so 0x0a gives 0a. Each terminator is overwritten by the
    // next pair; the last, at i = 31, has 3 characters left for two digits and the zero.
    for (ULONG i = 0; i < digest_size; ++i) {
        std::snprintf(digest_hex + 2 * i, sizeof digest_hex - 2 * i, "%02x", digest[i]);
    }
    return true;
}

}  // namespace

// Reads from the handle's current position to the end, so the file pointer must be at the start
// for a digest of the whole file. The handle stays open.
bool hash_library_file(HANDLE file, char (&digest_hex)[digest_text_size]) {
    return digest_of(
        [file](const HashFunctions& api, BCRYPT_HASH_HANDLE hash) {
            unsigned char chunk[chunk_size];
            for (;;) {
                DWORD count = 0;
                if (!ReadFile(file, chunk, chunk_size, &count, nullptr)) {
                    return false;
                }
                if (count == 0) {
                    return true;
                }
                if (!succeeded(api.hash_data(hash, chunk, count, 0))) {
                    return false;
                }
            }
        },
        digest_hex);
}

bool hash_bytes(const unsigned char* bytes, std::size_t size,
                char (&digest_hex)[digest_text_size]) {
    return digest_of(
        [bytes, size](const HashFunctions& api, BCRYPT_HASH_HANDLE hash) {
            // 150000 bytes go in as 65536, 65536 and 18928; with size 0 nothing is fed and the
            // digest is that of empty input.
            for (std::size_t at = 0; at < size; at += chunk_size) {
                const DWORD count =
                    static_cast<DWORD>(size - at < chunk_size ? size - at : chunk_size);
                if (!succeeded(api.hash_data(hash, const_cast<unsigned char*>(bytes + at), count,
                                             0))) {
                    return false;
                }
            }
            return true;
        },
        digest_hex);
}

// The comparison is case-sensitive, so expected_hex must be lowercase. A file that cannot be read
// or hashed gives false just as a mismatch does, and digest_hex is not looked at then.
bool verify_library_digest(HANDLE file, const char* expected_hex) {
    char digest_hex[digest_text_size];
    return hash_library_file(file, digest_hex) && std::strcmp(digest_hex, expected_hex) == 0;
}
