// XXH3-128 in its SSE2 form, on x86 alone. On 32-bit x86 its translation
// unit is compiled for SSE2, and is called only where the processor has it:
// so that no code of it stands in for another unit's, it defines nothing
// but these functions (xxHash's own are all static) and this header holds
// nothing but their declarations.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__i386__) || defined(__x86_64__) || defined(_M_IX86) || (defined(_M_X64) && !defined(_M_ARM64EC))
#define RECORD_HASH_HAS_SSE2_FORM 1

namespace record_hash_sse2 {

// XXH3_128bits, XXH3_128bits_update and XXH3_128bits_digest; `state` is an
// XXH3_state_t.
void hash(const void* data, std::size_t size, std::uint64_t& low, std::uint64_t& high);
void update(void* state, const void* data, std::size_t size);
void digest(const void* state, std::uint64_t& low, std::uint64_t& high);

}  // namespace record_hash_sse2
#endif
