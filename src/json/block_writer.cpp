/*
 * Passes blocks one at a time from the caller to a thread that writes them to stdout. pending_ is
 * the single slot between the two, guarded by lock_, and changed_ signals both its filling and its
 * emptying. The thread starts at the first hand_over and runs until finish, which lets it write a
 * block still pending before joining it.
 */
#include "json/block_writer.h"

#include <process.h>

#include <cstdio>

void BlockWriter::hand_over(const char* block, std::size_t count) {
    if (!started_) {
        started_ = true;
        // Threads that use the C runtime start through it.
        thread_ = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &run, this, 0, nullptr));
    }
    // A failed start, or an earlier finish, leaves thread_ null with started_ set, so the block is
    // written on the caller's thread and no second start is tried.
    if (thread_ == nullptr) {
        std::fwrite(block, 1, count, stdout);
        return;
    }
    AcquireSRWLockExclusive(&lock_);
    wait_locked();
    pending_ = block;
    pending_count_ = count;
    ReleaseSRWLockExclusive(&lock_);
    WakeAllConditionVariable(&changed_);
}

void BlockWriter::wait() {
    if (thread_ == nullptr) {
        return;
    }
    AcquireSRWLockExclusive(&lock_);
    wait_locked();
    ReleaseSRWLockExclusive(&lock_);
}

void BlockWriter::wait_locked() {
    while (pending_ != nullptr) {
        SleepConditionVariableSRW(&changed_, &lock_, INFINITE, 0);
    }
}

void BlockWriter::finish() {
    if (thread_ == nullptr) {
        return;
    }
    AcquireSRWLockExclusive(&lock_);
    stopping_ = true;
    ReleaseSRWLockExclusive(&lock_);
    WakeAllConditionVariable(&changed_);
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
    thread_ = nullptr;
}

unsigned __stdcall BlockWriter::run(void* writer) {
    static_cast<BlockWriter*>(writer)->write_pending();
    return 0;
}

// The thread's loop: each block in turn, until stopped with none left.
void BlockWriter::write_pending() {
    AcquireSRWLockExclusive(&lock_);
    for (;;) {
        while (pending_ == nullptr && !stopping_) {
            SleepConditionVariableSRW(&changed_, &lock_, INFINITE, 0);
        }
        if (pending_ == nullptr) {
            break;
        }
        const char* block = pending_;
        const std::size_t count = pending_count_;
        ReleaseSRWLockExclusive(&lock_);
        std::fwrite(block, 1, count, stdout);
        AcquireSRWLockExclusive(&lock_);
        // Cleared only after fwrite returns: pending_ stays set while the lock is free, which
        // keeps wait_locked from giving the caller back a block still being read.
        pending_ = nullptr;
        WakeAllConditionVariable(&changed_);
    }
    ReleaseSRWLockExclusive(&lock_);
}
