// Writes the document's blocks to standard output on a thread of its own, so
// that the C runtime's work on one block (in text mode it rewrites every
// block for line ends) runs beside the vendor calls that fill the next.
#pragma once

#include <windows.h>

#include <cstddef>

class BlockWriter {
public:
    BlockWriter() = default;
    ~BlockWriter() { finish(); }
    BlockWriter(const BlockWriter&) = delete;
    BlockWriter& operator=(const BlockWriter&) = delete;

    // Writes `count` bytes after every block handed over before. Returns once
    // the block before it is written: the caller leaves this block untouched
    // until the next hand_over, wait or finish returns. Without a thread, it
    // is written here.
    void hand_over(const char* block, std::size_t count);

    // Returns when every block handed over is written.
    void wait();

    // As wait, and the thread ends; later blocks are written in hand_over.
    void finish();

private:
    static unsigned __stdcall run(void* writer);
    void write_pending();
    void wait_locked();

    SRWLOCK lock_ = SRWLOCK_INIT;
    CONDITION_VARIABLE changed_ = CONDITION_VARIABLE_INIT;
    const char* pending_ = nullptr;
    std::size_t pending_count_ = 0;
    bool stopping_ = false;
    HANDLE thread_ = nullptr;
    bool started_ = false;
};
