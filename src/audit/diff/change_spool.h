// The changes found so far, kept in a scratch file rather than in memory:
// two documents that differ everywhere have more changes than records.
#pragma once

#include <cstdio>

#include "audit/diff/change.h"

class ChangeSpool : public ChangeSink {
public:
    // `file`: open for reading and writing, empty; the caller closes it.
    explicit ChangeSpool(std::FILE* file) : file_(file) {}
    ChangeSpool(const ChangeSpool&) = delete;
    ChangeSpool& operator=(const ChangeSpool&) = delete;

    void add(Change&& change) override;

    // False once a write or a read has failed.
    bool good() const { return good_; }

    // Reads the changes back in the order they were added: after the last add.
    bool rewind();
    // The next change, or false after the last one or when it cannot be
    // read (good() then tells which).
    bool next(Change& change);

private:
    std::FILE* file_;
    bool good_ = true;
};
