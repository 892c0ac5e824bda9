// A 128-bit digest of a record's whole content, ids included: two records
// with the same digest are taken to be the same. XXH3, not a cryptographic
// hash: it tells apart releases of a library, not files made to collide.
#pragma once

#include <cstdint>

#include "document/document.h"

struct RecordDigest {
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    bool operator==(const RecordDigest& other) const { return low == other.low && high == other.high; }
    bool operator!=(const RecordDigest& other) const { return !(*this == other); }
};

RecordDigest record_digest(const Cell& cell);
RecordDigest record_digest(const Part& part);
