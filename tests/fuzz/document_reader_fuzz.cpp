// Feeds any bytes to the document reader as a file, whole and record by
// record from every offset it gave, then again for the records' keys alone,
// each record read whole again as the reader goes. Beyond the sanitizers'
// checks, the answers must hang together: one line naming the file and an
// offset within it, records inside the file and in order, a count only
// after the end, the same record again from its offset, and the same
// records and refusal when only the keys are kept.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "document/reader.h"

namespace {

const char name[] = "fuzz.json";

void check_error(const DocumentError& error, std::size_t size) {
    const std::string line = error.what();
    if (line.find('\n') != std::string::npos || line.rfind(std::string(name) + ": ", 0) != 0 ||
        line.find(" at byte " + std::to_string(error.offset())) == std::string::npos || error.offset() > size) {
        std::abort();
    }
}

// What a reading gave: each record's place and key, and the refusal or
// the count.
struct Reading {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> places;
    std::vector<std::pair<std::int32_t, std::string>> keys;
    std::string refusal;
    std::uint32_t count = 0;
    bool operator==(const Reading& other) const {
        return places == other.places && keys == other.keys && refusal == other.refusal && count == other.count;
    }
};

// Whole records, or (with a RecordKey) the keys alone, each record read
// whole again at once. Records must lie inside the file and in order.
template <class Record, class Read>
Reading read_all(DocumentReader& reader, std::size_t size) {
    Reading reading;
    Read read;
    try {
        while (reader.next(read)) {
            const std::uint64_t begin = reader.record_begin();
            const std::uint64_t end = reader.record_end();
            if (begin >= end || end > size || (!reading.places.empty() && begin < reading.places.back().second)) {
                std::abort();
            }
            reading.places.emplace_back(begin, end);
            reading.keys.emplace_back(read.id, read.name);
            if constexpr (std::is_same_v<Read, RecordKey>) {
                Record whole;
                reader.last_record(whole);
                if (whole.id != read.id || whole.name != read.name) {
                    std::abort();
                }
            }
        }
    } catch (const DocumentError& error) {
        check_error(error, size);
        reading.refusal = error.what();
        return reading;
    }
    reading.count = reader.count();
    if (reading.count != reading.places.size()) {
        std::abort();
    }
    return reading;
}

// A record the reader handed out reads again from its offset, or the
// fuzzer sees the DocumentError.
template <class Record>
void read_again(std::FILE* file, const Reading& reading) {
    for (const auto& at : reading.places) {
        Record again;
        if constexpr (std::is_same_v<Record, Cell>) {
            again = read_cell_at(file, name, at.first);
        } else {
            again = read_part_at(file, name, at.first);
        }
        (void)again;
    }
}

template <class Record>
void read_both_ways(DocumentReader& reader, std::FILE* file, std::size_t size) {
    const Reading whole = read_all<Record, Record>(reader, size);
    if (whole.refusal.empty()) {
        read_again<Record>(file, whole);
    }
    std::rewind(file);
    DocumentReader keys_reader(file, name, RecordDigests::taken);
    keys_reader.head();
    if (!(read_all<Record, RecordKey>(keys_reader, size) == whole)) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;  // fmemopen takes no empty buffer; the unit tests read an empty file
    }
    // The fuzz build is native: the bytes are read as a file held in memory.
    std::vector<char> bytes(data, data + size);
    std::FILE* file = fmemopen(bytes.data(), size, "rb");
    if (file == nullptr) {
        std::abort();
    }
    try {
        DocumentReader reader(file, name);
        if (reader.head().mode == DocumentMode::cell) {
            read_both_ways<Cell>(reader, file, size);
        } else {
            read_both_ways<Part>(reader, file, size);
        }
    } catch (const DocumentError& error) {
        check_error(error, size);
    }
    std::fclose(file);
    return 0;
}
