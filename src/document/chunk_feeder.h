// Reads a file in chunks for Boost.JSON's basic_parser, and hands them out
// in pieces that never end inside a UTF-8 character or a \u escape, unless
// the file ends there. Where the parser stops inside one and goes on with
// its rest in the next piece, it can write past the buffer it unescapes a
// text into.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Takes each byte a reader reads from its file, in order, as it is read: a
// stream that cannot be read again is kept so, to read records of it again
// at their offsets. take() may raise, which ends the reading.
class ReadCopy {
public:
    virtual void take(const char* bytes, std::size_t size) = 0;

protected:
    ~ReadCopy() = default;
};

class ChunkFeeder {
public:
    // Reads `file` (opened for binary reading by the caller, left open) from
    // `start`, where it stands; `name` is the file's name in messages. With
    // a copy, every byte read goes to it too.
    ChunkFeeder(std::FILE* file, std::string name, std::size_t chunk_size, std::uint64_t start,
                ReadCopy* copy = nullptr);

    struct Piece {
        const char* begin;
        const char* end;
    };
    // The bytes not yet fed, up to just after the first of `cuts` (none
    // when null), valid until the next call; empty at the file's end.
    // Raises DocumentError for a failed read.
    Piece next(const char* cuts);
    // The parser took the piece, up to `end`.
    void fed(const char* end) { begin_ = static_cast<std::size_t>(end - chunk_.data()); }

    // The offset in the file of a byte of the last piece.
    std::uint64_t offset_of(const char* at) const {
        return chunk_offset_ + static_cast<std::uint64_t>(at - chunk_.data());
    }
    // Where the file stands after the bytes read so far.
    std::uint64_t read_end() const { return chunk_offset_ + end_; }

    // Byte by byte from `offset`, read already and not before the last piece:
    // false at the file's end.
    void move_to(std::uint64_t offset) { begin_ = static_cast<std::size_t>(offset - chunk_offset_); }
    bool next_byte(char& byte);

    std::FILE* file() const { return file_; }
    const std::string& name() const { return name_; }

private:
    bool refill();

    std::FILE* file_;
    ReadCopy* copy_;
    std::string name_;
    std::vector<char> chunk_;
    std::uint64_t chunk_offset_;  // of chunk_[0] in the file
    std::size_t begin_ = 0;       // the first byte not yet fed
    std::size_t end_ = 0;
};
