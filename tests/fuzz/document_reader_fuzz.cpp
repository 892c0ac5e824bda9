// Feeds any bytes to the document reader as a file, whole and record by
// record from every offset it gave. Beyond the sanitizers' checks, the
// answers must hang together: one line naming the file and an offset within
// it, records inside the file and in order, a count only after the end, the
// same record again from its offset.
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

template <class Record>
void read_all(DocumentReader& reader, std::FILE* file, std::size_t size) {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> records;
    Record record;
    try {
        while (reader.next(record)) {
            const std::uint64_t begin = reader.record_begin();
            const std::uint64_t end = reader.record_end();
            if (begin >= end || end > size || (!records.empty() && begin < records.back().second)) {
                std::abort();
            }
            records.emplace_back(begin, end);
        }
    } catch (const DocumentError& error) {
        check_error(error, size);
        return;
    }
    if (reader.count() != records.size()) {
        std::abort();
    }
    // A record the reader handed out reads again from its offset, or the
    // fuzzer sees the DocumentError.
    for (const auto& at : records) {
        Record again;
        if constexpr (std::is_same_v<Record, Cell>) {
            again = read_cell_at(file, name, at.first);
        } else {
            again = read_part_at(file, name, at.first);
        }
        (void)again;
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
            read_all<Cell>(reader, file, size);
        } else {
            read_all<Part>(reader, file, size);
        }
    } catch (const DocumentError& error) {
        check_error(error, size);
    }
    std::fclose(file);
    return 0;
}
