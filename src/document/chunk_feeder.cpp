#include "document/chunk_feeder.h"

#include <cstring>
#include <utility>

#include "document/document.h"

namespace {

// The end of the next piece: just after the first of `cuts` in [begin, end),
// or `end`.
const char* piece_end(const char* begin, const char* end, const char* cuts) {
    for (const char* p = begin; p != end; ++p) {
        if (std::strchr(cuts, *p) != nullptr && *p != '\0') {
            return p + 1;
        }
    }
    return end;
}

// Where a UTF-8 character that [begin, end) cuts short at its end begins,
// else `end`.
const char* before_cut_character(const char* begin, const char* end) {
    for (const char* p = end; p != begin && end - p < 4;) {
        const auto byte = static_cast<unsigned char>(*--p);
        if (byte < 0x80) {
            return end;
        }
        if (byte >= 0xC0) {
            const std::ptrdiff_t size = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
            return end - p < size ? p : end;
        }
    }
    return end;
}

// The first backslash of the last 5 bytes of [begin, end), else `end`: the
// parser must not stop inside a \u escape with 1 to 3 of its digits left,
// for then it writes the character's bytes, up to 3 (4 for the second of a
// surrogate pair), for fewer bytes read. Just before a backslash, or after
// a whole escape, it has as many bytes left to read as it writes, or more.
const char* before_cut_escape(const char* begin, const char* end) {
    const char* const from = end - begin > 5 ? end - 5 : begin;
    const void* const backslash = std::memchr(from, '\\', static_cast<std::size_t>(end - from));
    return backslash != nullptr ? static_cast<const char*>(backslash) : end;
}

}  // namespace

ChunkFeeder::ChunkFeeder(std::FILE* file, std::string name, std::size_t chunk_size, std::uint64_t start,
                         ReadCopy* copy)
    : file_(file), copy_(copy), name_(std::move(name)), chunk_(chunk_size), chunk_offset_(start) {}

ChunkFeeder::Piece ChunkFeeder::next(const char* cuts) {
    if (begin_ == end_ && !refill()) {
        return {chunk_.data() + end_, chunk_.data() + end_};
    }
    while (true) {
        const char* const begin = chunk_.data() + begin_;
        const char* const chunk_end = chunk_.data() + end_;
        const char* end = cuts != nullptr ? piece_end(begin, chunk_end, cuts) : chunk_end;
        if (end != chunk_end) {
            return {begin, end};
        }
        end = before_cut_character(begin, before_cut_escape(begin, end));
        // Only the start of a character or of an escape left: it is fed
        // with its rest, or alone at the file's end.
        if (end != begin) {
            return {begin, end};
        }
        if (!refill()) {
            return {chunk_.data() + begin_, chunk_.data() + end_};
        }
    }
}

bool ChunkFeeder::next_byte(char& byte) {
    if (begin_ == end_ && !refill()) {
        return false;
    }
    byte = chunk_[begin_++];
    return true;
}

// The next bytes of the file after those not yet fed, which move to the
// chunk's start.
bool ChunkFeeder::refill() {
    const std::size_t kept = end_ - begin_;
    std::memmove(chunk_.data(), chunk_.data() + begin_, kept);
    chunk_offset_ += begin_;
    begin_ = 0;
    const std::size_t got = std::fread(chunk_.data() + kept, 1, chunk_.size() - kept, file_);
    if (got == 0 && std::ferror(file_)) {
        throw DocumentError(name_, chunk_offset_ + kept, "read failed");
    }
    if (copy_ != nullptr) {
        copy_->take(chunk_.data() + kept, got);
    }
    end_ = kept + got;
    return got != 0;
}
