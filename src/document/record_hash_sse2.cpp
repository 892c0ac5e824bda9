/*
 * Runs XXH3-128 built with xxHash's SSE2 code and returns the result as two 64-bit halves; update
 * and digest work on a state the caller owns and has already reset.
 */
#include "document/record_hash_sse2.h"

#ifdef RECORD_HASH_HAS_SSE2_FORM

#if !defined(__SSE2__) && !defined(_M_X64) && !(defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#error "record_hash_sse2.cpp must be compiled for SSE2 (-msse2)"
#endif

// Defined before the include, which reads it to choose the vector code.
#define XXH_VECTOR XXH_SSE2
#define XXH_INLINE_ALL
#include <xxhash.h>

void record_hash_sse2::hash(const void* data, std::size_t size, std::uint64_t& low, std::uint64_t& high) {
    const XXH128_hash_t hash = XXH3_128bits(data, size);
    low = hash.low64;
    high = hash.high64;
}

void record_hash_sse2::update(void* state, const void* data, std::size_t size) {
    XXH3_128bits_update(static_cast<XXH3_state_t*>(state), data, size);
}

void record_hash_sse2::digest(const void* state, std::uint64_t& low, std::uint64_t& high) {
    const XXH128_hash_t hash = XXH3_128bits_digest(static_cast<const XXH3_state_t*>(state));
    low = hash.low64;
    high = hash.high64;
}

#endif
