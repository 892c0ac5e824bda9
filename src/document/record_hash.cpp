/*
 * Computes XXH3-128 digests through a table of three functions, so that scalar or SSE2 code can be
 * picked at run time. digest_of() hashes bytes held whole in one call, while RecordHash keeps the
 * chosen table beside its XXH3 state for bytes added in pieces. Both get their table from
 * chosen_form().
 */
#include "document/record_hash.h"

#include "document/record_hash_sse2.h"

// Must come before the include, because xxhash.h selects its vector code while it is being read.
#define XXH_VECTOR XXH_SCALAR
#define XXH_INLINE_ALL
#include <xxhash.h>

#if defined(_MSC_VER) && defined(_M_IX86)
#include <intrin.h>
#elif defined(__i386__)
#include <cpuid.h>
#endif

namespace {

struct HashForm {
    void (*hash)(const void* data, std::size_t size, std::uint64_t& low, std::uint64_t& high);
    void (*update)(void* state, const void* data, std::size_t size);
    void (*digest)(const void* state, std::uint64_t& low, std::uint64_t& high);
};

const HashForm scalar_form{
    [](const void* data, std::size_t size, std::uint64_t& low, std::uint64_t& high) {
        const XXH128_hash_t hash = XXH3_128bits(data, size);
        low = hash.low64;
        high = hash.high64;
    },
    [](void* state, const void* data, std::size_t size) {
        XXH3_128bits_update(static_cast<XXH3_state_t*>(state), data, size);
    },
    [](const void* state, std::uint64_t& low, std::uint64_t& high) {
        const XXH128_hash_t hash = XXH3_128bits_digest(static_cast<const XXH3_state_t*>(state));
        low = hash.low64;
        high = hash.high64;
    },
};

#ifdef RECORD_HASH_HAS_SSE2_FORM
const HashForm sse2_form{record_hash_sse2::hash, record_hash_sse2::update, record_hash_sse2::digest};
#endif

#if defined(_MSC_VER) && defined(_M_IX86)
bool processor_has_sse2() {
    int registers[4];
    __cpuid(registers, 1);
    // CPUID leaf 1 reports SSE2 in bit 26 of EDX, stored here as registers[3]; the shift binds
    // tighter than the mask.
    return (registers[3] & 1 << 26) != 0;
}
#elif defined(__i386__)
bool processor_has_sse2() {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    // A zero return means leaf 1 is not supported, and the scalar form is then used.
    return __get_cpuid(1, &eax, &ebx, &ecx, &edx) != 0 && (edx & bit_SSE2) != 0;
}
#elif defined(RECORD_HASH_HAS_SSE2_FORM)
// Every x86-64 processor has it.
constexpr bool processor_has_sse2() { return true; }
#endif

const HashForm& chosen_form() {
#ifdef RECORD_HASH_HAS_SSE2_FORM
    // Initialised on the first call, so the processor is asked only once.
    static const HashForm& form = processor_has_sse2() ? sse2_form : scalar_form;
    return form;
#else
    return scalar_form;
#endif
}

}  // namespace

RecordDigest digest_of(const char* begin, const char* end) {
    RecordDigest digest;
    chosen_form().hash(begin, static_cast<std::size_t>(end - begin), digest.low, digest.high);
    return digest;
}

// One form for the state's whole life.
struct RecordHash::State {
    const HashForm* form;
    XXH3_state_t xxh3;
};

// The reset is needed before the first add(): XXH3 must have its state set up before any update.
RecordHash::RecordHash() : state_(new State{&chosen_form(), {}}) { reset(); }

RecordHash::~RecordHash() = default;

// The same in both forms.
void RecordHash::reset() { XXH3_128bits_reset(&state_->xxh3); }

void RecordHash::add(const char* begin, const char* end) {
    state_->form->update(&state_->xxh3, begin, static_cast<std::size_t>(end - begin));
}

RecordDigest RecordHash::digest() const {
    RecordDigest digest;
    state_->form->digest(&state_->xxh3, digest.low, digest.high);
    return digest;
}
