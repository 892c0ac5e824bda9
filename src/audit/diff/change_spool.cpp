/*
 * Stores changes in a file as raw bytes and reads them back in the order they were added: add()
 * for each change, then rewind(), then next() until it returns false. The bytes carry no field
 * tags, so the put and get sequences must list the same fields in the same order and types.
 * Failures collect in `good_`, which tells a clean end from a broken one.
 */
#include "audit/diff/change_spool.h"

#include <string>

namespace {

// After the first failure nothing more is written, so callers can chain puts without testing each
// one.
void put_bytes(std::FILE* file, const void* bytes, std::size_t size, bool& good) {
    if (good && size > 0 && std::fwrite(bytes, 1, size, file) != size) {
        good = false;
    }
}

template <typename Number>
void put(std::FILE* file, Number number, bool& good) {
    put_bytes(file, &number, sizeof number, good);
}

// The length goes first, in 4 bytes, so "ab" takes 6 bytes and text may hold any byte, zero
// included.
void put(std::FILE* file, const std::string& text, bool& good) {
    put(file, static_cast<std::uint32_t>(text.size()), good);
    put_bytes(file, text.data(), text.size(), good);
}

void put(std::FILE* file, const Value& value, bool& good) {
    put(file, value.type, good);
    put(file, value.integer, good);
    put(file, value.text, good);
    put(file, value.xy.first, good);
    put(file, value.xy.second, good);
    // The flag keeps a missing result apart from a result of 0; the number is written either way,
    // so the reader needs no branch.
    put(file, value.hr.has_value(), good);
    put(file, value.hr.value_or(0), good);
}

template <typename Number>
bool get(std::FILE* file, Number& number) {
    return std::fread(&number, sizeof number, 1, file) == 1;
}

bool get(std::FILE* file, std::string& text) {
    std::uint32_t size = 0;
    if (!get(file, size)) {
        return false;
    }
    text.resize(size);
    return size == 0 || std::fread(&text[0], 1, size, file) == size;
}

bool get(std::FILE* file, Value& value) {
    bool has_hr = false;
    std::int32_t hr = 0;
    if (!(get(file, value.type) && get(file, value.integer) && get(file, value.text) &&
          get(file, value.xy.first) && get(file, value.xy.second) && get(file, has_hr) && get(file, hr))) {
        return false;
    }
    value.hr = has_hr ? std::optional<std::int32_t>(hr) : std::nullopt;
    return true;
}

}  // namespace

void ChangeSpool::add(Change&& change) {
    put(file_, change.kind, good_);
    put(file_, change.breaking, good_);
    put(file_, change.ambiguous, good_);
    put(file_, change.record.has_value(), good_);
    put(file_, change.record.value_or(std::string()), good_);
    put(file_, change.record_occurrence, good_);
    put(file_, change.path, good_);
    put(file_, change.old_value, good_);
    put(file_, change.new_value, good_);
}

bool ChangeSpool::rewind() {
    // Between writing and reading one stream, C requires a flush or a reposition; the flush also
    // brings out write errors still held in the buffer.
    good_ = good_ && std::fflush(file_) == 0 && std::fseek(file_, 0, SEEK_SET) == 0;
    return good_;
}

bool ChangeSpool::next(Change& change) {
    bool has_record = false;
    std::string record;
    // The kind is a single byte, so it cannot be half read: failing here at end of file means the
    // last change was complete.
    if (!get(file_, change.kind)) {
        good_ = good_ && std::feof(file_) && !std::ferror(file_);
        return false;
    }
    if (!(get(file_, change.breaking) && get(file_, change.ambiguous) &&
          get(file_, has_record) && get(file_, record) && get(file_, change.record_occurrence) &&
          get(file_, change.path) && get(file_, change.old_value) && get(file_, change.new_value))) {
        // An end of file inside a change means it was cut short, so this counts as a failure.
        good_ = false;
        return false;
    }
    change.record = has_record ? std::optional<std::string>(std::move(record)) : std::nullopt;
    return true;
}
