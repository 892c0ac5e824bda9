// The structural bytes the reader needs and the parser does not tell: a
// record's braces and the document's last "}". The parser hands over no byte
// offsets; the scan finds these bytes by a short search from the last key
// whose place it knows (the mark), within the piece of input the parser is
// being fed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// Where a search for structural bytes stands in the document's text.
struct TextScan {
    bool in_text = false;  // between a text's quotes
    bool escaped = false;  // just after a backslash in a text
};

class StructuralScan {
public:
    // The piece of input the parser is fed next, and where it begins in the
    // file; then, once the parser has taken it whole, that it is done.
    void piece(const char* data, std::size_t size, std::uint64_t offset);
    void piece_done();

    const char* data() const { return data_; }
    const char* data_end() const { return data_end_; }
    std::uint64_t piece_offset() const { return offset_; }
    bool in_piece(const char* p) const {
        const auto at = reinterpret_cast<std::uintptr_t>(p);
        return at >= reinterpret_cast<std::uintptr_t>(data_) && at < reinterpret_cast<std::uintptr_t>(data_end_);
    }
    std::uint64_t offset_of(const char* p) const { return offset_ + static_cast<std::uint64_t>(p - data_); }

    // A key that ends its object's members (a getter's aside) marks where a
    // search for the record's or the document's end may begin: up to there
    // follow a few numbers and brackets, or a list whose elements' last
    // keys mark again. A key the parser hands over from its own buffer (it
    // had escapes) marks nothing.
    void mark_key_end(std::string_view key) {
        const char* const quote = key.data() + key.size();
        if (in_piece(quote)) {
            mark_ = quote + 1;
            mark_scan_ = TextScan{};
            ends_at_mark_ = objects_ended_;
        }
    }
    void object_ended() { ++objects_ended_; }

    // The "{" of the object that has just begun; the "}" of the object that
    // has just ended.
    const char* find_open_brace();
    const char* find_close_brace();

    // The quote that opens the key the bytes before `p` in this piece are
    // in; with none, the last byte of the piece before.
    std::uint64_t opening_quote(const char* p) const;

private:
    const char* data_ = nullptr;
    const char* data_end_ = nullptr;
    std::uint64_t offset_ = 0;
    // The search begins at mark_, in this piece, where ends_at_mark_
    // objects had ended; objects_ended_ counts them all.
    const char* mark_ = nullptr;
    TextScan mark_scan_;
    std::uint32_t ends_at_mark_ = 0;
    std::uint32_t objects_ended_ = 0;
};
