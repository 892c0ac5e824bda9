#include "return_buffers.h"

void ReturnBuffers::poison(Keep keep) {
    text_.poison(poisoned_text_byte);
    list_.poison(poisoned_id);
    if (keep != Keep::pair) {
        pair_.poison(poisoned_id);
    }
}

const char* ReturnBuffers::text(std::string_view text) {
    char* const out = text_.hand_out(text.size());
    // Most texts are short names, and a loop copies those faster than a call
    // into the C runtime's memcpy does.
    for (std::size_t i = 0; i < text.size(); ++i) {
        out[i] = text[i];
    }
    out[text.size()] = '\0';
    return out;
}

const int* ReturnBuffers::list(IdRanges items) {
    // Lists are far shorter than size_t's range (the reader caps them).
    std::size_t size = 0;
    for (std::size_t i = 0; i < items.size; ++i) {
        size += static_cast<std::size_t>(items.data[i].size());
    }
    int* const out = list_.hand_out(size);
    int* next = out;
    for (std::size_t i = 0; i < items.size; ++i) {
        const IdRange range = items.data[i];
        for (int k = 0, n = static_cast<int>(range.size()); k < n; ++k) {
            *next++ = range.first + k;
        }
    }
    return out;
}

const int* ReturnBuffers::pair(int x, int y) {
    int* const out = pair_.hand_out(2);
    out[0] = x;
    out[1] = y;
    return out;
}

ReturnBuffers& return_buffers() {
    static ReturnBuffers buffers;
    return buffers;
}
