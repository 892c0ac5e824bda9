// The digest of a record's bytes, in one call or from pieces: XXH3-128 with
// seed 0, in its SSE2 form on x86 processors that have SSE2 and in its
// scalar form elsewhere. Both forms give the same digests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// A 128-bit digest of a record's bytes as they stand in the document, ids
// included: records with the same digest are taken to be the same. XXH3,
// not a cryptographic hash: it tells apart releases of a library, not files
// made to collide. Two records that differ only in how the same texts are
// written (an escape for a plain character, space between tokens) have
// different digests, although their values are the same.
struct RecordDigest {
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    bool operator==(const RecordDigest& other) const { return low == other.low && high == other.high; }
    bool operator!=(const RecordDigest& other) const { return !(*this == other); }
};

// The digest of [begin, end) in one call.
RecordDigest digest_of(const char* begin, const char* end);

// The same digest of bytes that come in pieces.
class RecordHash {
public:
    RecordHash();
    ~RecordHash();
    RecordHash(const RecordHash&) = delete;
    RecordHash& operator=(const RecordHash&) = delete;

    // Starts over, as newly made.
    void reset();
    void add(const char* begin, const char* end);
    // The digest of the bytes added since the start; more may be added after.
    RecordDigest digest() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};
