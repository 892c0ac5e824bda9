// The vendor hands out texts and id arrays from buffers that its next call
// reuses. The stand-in does the same, and makes a caller that keeps such a
// pointer too long read garbage: each call first overwrites what the previous
// one handed out (texts with '~', ids with 0xDEADBEEF).
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "database.h"

inline constexpr char poisoned_text_byte = '~';
inline constexpr int poisoned_id = -559038737;  // 0xDEADBEEF

template <typename T>
class ReusedBuffer {
public:
    // Overwrites the elements handed out last.
    void poison(T value) {
        std::fill_n(data_.get(), handed_out_, value);
        handed_out_ = 0;
    }

    // Room for `size` elements and one more (a text's terminator), to be
    // poisoned at the next call. Outgrown storage is kept, already poisoned,
    // so that stale pointers into it still read garbage.
    T* hand_out(std::size_t size) {
        if (size + 1 > capacity_) {
            retired_.push_back(std::move(data_));
            capacity_ = std::max(size + 1, capacity_ * 2);
            data_ = std::make_unique<T[]>(capacity_);
        }
        handed_out_ = size;
        return data_.get();
    }

private:
    std::unique_ptr<T[]> data_;
    std::size_t capacity_ = 0;
    std::size_t handed_out_ = 0;
    std::vector<std::unique_ptr<T[]>> retired_;
};

class ReturnBuffers {
public:
    enum class Keep { nothing, pair };

    // Every export starts here.
    void poison(Keep keep);

    const char* text(std::string_view text);
    const int* list(IdRanges items);
    const int* pair(int x, int y);

private:
    ReusedBuffer<char> text_;
    ReusedBuffer<int> list_;
    ReusedBuffer<int> pair_;
};

// This module's buffers.
ReturnBuffers& return_buffers();
