// Where a report's format writes its text, piece by piece, whichever the
// command: the output in blocks, or a string for a test.
#pragma once

#include <string>
#include <string_view>

#include "audit/audit_io.h"
#include "document/json_string.h"

class ReportSink {
public:
    virtual ~ReportSink() = default;
    virtual void write(std::string_view text) = 0;
};

// Hands the report to its output in blocks.
class OutputSink : public ReportSink {
public:
    explicit OutputSink(ReportOutput& output) : output_(output) {}

    void write(std::string_view text) override {
        pending_ += text;
        if (pending_.size() >= block_size) {
            flush();
        }
    }

    // False once a write has failed.
    bool flush() {
        written_ = written_ && output_.write(pending_);
        pending_.clear();
        return written_;
    }
    bool good() const { return written_; }

private:
    static constexpr std::size_t block_size = 64 * 1024;
    ReportOutput& output_;
    std::string pending_;
    bool written_ = true;
};

// A format's JSON, written as it goes and handed to the sink at each flush.
class SinkJson {
public:
    explicit SinkJson(ReportSink& out) : out_(out) {}

    NameJsonWriter& operator*() { return json_; }
    NameJsonWriter* operator->() { return &json_; }
    void flush() {
        out_.write(text_);
        text_.clear();
    }

private:
    ReportSink& out_;
    std::string text_;
    NameJsonWriter json_{text_};
};
