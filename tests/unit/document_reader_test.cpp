// The document reader on documents the real dump wrote, read back byte for
// byte, and on a table of documents it must refuse, each with its message
// and offset.
#include "document/reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "harness.h"

namespace {

// Writes what the reader read the way the dump writes it: texts escaped as
// the dump escapes them, members in its order, nothing between tokens.
std::string json(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        // The cast to unsigned char in the second test matters where char is signed: a byte such
        // as 0xC3 would be negative there and count as below 0x20.
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            // The six characters and the closing null take 7 of the 8 bytes.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// The result and the value are written independently: a getter without a value gives null,
// whatever its hr.
std::string json(const Getter& getter) {
    return "{\"hr\":" + std::to_string(getter.hr) +
           ",\"value\":" + (getter.value ? json(*getter.value) : "null") + "}";
}

template <class Item, class Write>
std::string list(const std::vector<Item>& items, Write write) {
    // The bracket is the only character before the first item, so a longer text means that an item
    // precedes and a comma is due.
    std::string out = "[";
    for (const Item& item : items) {
        out += (out.size() > 1 ? "," : "") + write(item);
    }
    return out + "]";
}

// A missing xy_raw becomes null, not a pair of zeros; otherwise x and y stand in brackets, as in
// [-775,13].
std::string json(const CellPin& pin) {
    return "{\"id\":" + std::to_string(pin.id) + ",\"name\":" + json(pin.name) +
           ",\"padstack\":" + json(pin.padstack) + ",\"location_hr\":" + std::to_string(pin.location_hr) +
           ",\"rotation_hr\":" + std::to_string(pin.rotation_hr) +
           ",\"rotation_raw\":" + std::to_string(pin.rotation_raw) + ",\"xy_raw\":" +
           (pin.xy_raw ? "[" + std::to_string(pin.xy_raw->first) + "," + std::to_string(pin.xy_raw->second) + "]"
                       : "null") +
           "}";
}

// The order of members is part of what is compared: another order would fail the tests even with
// each value read correctly. The name is a plain string and is written without the hr and value
// that surround the description.
std::string json(const Cell& cell) {
    return "{\"id\":" + std::to_string(cell.id) + ",\"name\":" + json(cell.name) +
           ",\"description\":" + json(cell.description) +
           ",\"pins\":" + list(cell.pins, [](const CellPin& pin) { return json(pin); }) + "}";
}

std::string json(const Part& part) {
    const auto property = [](const Property& p) {
        return "{\"property_id\":" + std::to_string(p.property_id) + ",\"registry_id\":" +
               std::to_string(p.registry_id) + ",\"value_id\":" + std::to_string(p.value_id) +
               ",\"name\":" + json(p.name) + ",\"text\":" + json(p.text) + "}";
    };
    const auto symbol_pin = [](const SymbolPin& p) {
        return "{\"id\":" + std::to_string(p.id) + ",\"name\":" + json(p.name) + ",\"ordinal_hr\":" +
               std::to_string(p.ordinal_hr) + ",\"ordinal\":" + std::to_string(p.ordinal) + "}";
    };
    // Captures symbol_pin by reference, so that list() can write the pins inside each symbol.
    const auto symbol = [&](const Symbol& s) {
        return "{\"id\":" + std::to_string(s.id) + ",\"name\":" + json(s.name) +
               ",\"pins\":" + list(s.pins, symbol_pin) + "}";
    };
    return "{\"id\":" + std::to_string(part.id) + ",\"name\":" + json(part.name) +
           ",\"part_name\":" + json(part.part_name) + ",\"part_label\":" + json(part.part_label) +
           ",\"top_cell_name\":" + json(part.top_cell_name) +
           ",\"bottom_cell_name\":" + json(part.bottom_cell_name) +
           ",\"properties\":" + list(part.properties, property) + ",\"symbols\":" + list(part.symbols, symbol) +
           "}";
}

// Leaves the records array open: the caller adds the records, the closing bracket and the count. A
// document of parts has no base unit members.
std::string json(const DocumentHead& head) {
    if (head.mode == DocumentMode::parts) {
        return "{\"mode\":\"parts\",\"records\":[";
    }
    return "{\"mode\":\"cell\",\"base_unit_hr\":" + std::to_string(head.base_unit_hr) +
           ",\"base_unit_code\":" + std::to_string(head.base_unit_code) + ",\"records\":[";
}

// Holds a stream for one scope and closes it on the way out, also when a reader throws. Copying is
// ruled out, since two owners would close the same stream twice. A file that could not be opened
// is held as null, which fclose must not be given.
class File {
public:
    explicit File(const std::string& path) : file_(std::fopen(path.c_str(), "rb")) {}
    ~File() {
        if (file_ != nullptr) {
            std::fclose(file_);
        }
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    std::FILE* get() const { return file_; }

private:
    std::FILE* file_;
};

// Reads a whole document; the records written back as the dump writes
// them, with the head and the end: the document again.
template <class Record>
std::string read_back(const std::string& path, const std::string& bytes) {
    // Makes four passes: records handed over, keys with the whole record on request, records lent
    // by pointer, and single records by offset. The first pass collects the offsets that the other
    // three are held against.
    File file(path);
    DocumentReader reader(file.get(), "doc.json");
    std::string out = json(reader.head());
    // One object serves for all records, so anything left over from the one before, such as extra
    // pins, would show in the text compared below.
    Record record;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> records;
    while (reader.next(record)) {
        const std::string written = json(record);
        records.emplace_back(reader.record_begin(), reader.record_end());
        EXPECT_EQ(bytes.substr(reader.record_begin(), reader.record_end() - reader.record_begin()), written);
        out += (records.size() > 1 ? "," : "") + written;
    }
    EXPECT_FALSE(reader.next(record)) << "the end stays the end";
    // The count is taken from the reader and not from records.size(), so the closing text also
    // tests what was read.
    out += "],\"count\":" + std::to_string(reader.count()) + "}\r\n";
    EXPECT_EQ(reader.count(), records.size());
    // The keys alone, each record read whole again on the way: the same
    // records, and the reader goes on where it stood.
    File again_file(path);
    DocumentReader keys(again_file.get(), "doc.json", RecordDigests::taken);
    RecordKey key;
    std::size_t at_record = 0;
    // The key is asked for before the bound is tested, so that the reader also meets the end after
    // the last record. The bound keeps records[at_record] in range should there be more keys than
    // records.
    while (keys.next(key) && at_record < records.size()) {
        EXPECT_EQ(keys.record_begin(), records[at_record].first);
        EXPECT_EQ(keys.record_end(), records[at_record].second);
        Record whole;
        keys.last_record(whole);
        EXPECT_EQ(json(whole), bytes.substr(keys.record_begin(), keys.record_end() - keys.record_begin()));
        EXPECT_EQ(key.id, whole.id);
        EXPECT_EQ(key.name, whole.name);
        ++at_record;
    }
    EXPECT_EQ(at_record, records.size());
    EXPECT_EQ(keys.count(), records.size());
    // Lent instead of handed over: the same records, each as it stood.
    File lent_file(path);
    DocumentReader lending(lent_file.get(), "doc.json");
    std::size_t lent = 0;
    for (;;) {
        const Record* record = nullptr;
        // The branch for the other type is dropped at compile time; its pointer could not be
        // assigned to this one.
        if constexpr (std::is_same_v<Record, Cell>) {
            record = lending.next_cell();
        } else {
            record = lending.next_part();
        }
        // Reached at the end of the document, where the expectation holds, or with a record too
        // many, where it fails. Either way the loop stops before records[lent] runs past the end.
        if (record == nullptr || lent == records.size()) {
            EXPECT_EQ(record, nullptr) << "more records lent than handed over";
            break;
        }
        EXPECT_EQ(json(*record), bytes.substr(records[lent].first, records[lent].second - records[lent].first));
        ++lent;
    }
    EXPECT_EQ(lent, records.size());
    // Each record again from its offset, last first.
    for (auto at = records.rbegin(); at != records.rend(); ++at) {
        // The stream is the one the first pass read to its end, and the offsets fall from call to
        // call, so each call has to find its own position.
        Record again;
        if constexpr (std::is_same_v<Record, Cell>) {
            again = read_cell_at(file.get(), "doc.json", at->first);
        } else {
            again = read_part_at(file.get(), "doc.json", at->first);
        }
        EXPECT_EQ(json(again), bytes.substr(at->first, at->second - at->first));
    }
    return out;
}

std::string source_database(const std::string& name) {
    // Binary mode keeps the line ends as they stand in the file.
    std::ifstream file(build_dir() + "\\tests\\unit\\" + name, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

class ReadDump : public ToolTest {};

TEST_F(ReadDump, DocumentsOfTheRealDumpReadBackByteForByte) {
    const struct {
        const char* mode;
        const char* database;
    } dumps[] = {
        {"cell", "readme-cell.db"},   {"parts", "readme-parts.db"}, {"cell", "extremes-cell.db"},
        {"parts", "extremes-parts.db"}, {"cell", "sample-cells.db"}, {"parts", "sample-parts.db"},
        {"cell", "empty.db"},         {"parts", "empty.db"},
    };
    for (const auto& dump_case : dumps) {
        // Names the database in failures raised inside read_back as well.
        SCOPED_TRACE(dump_case.database);
        const ToolRun run = dump(dump_case.mode, source_database(dump_case.database));
        ASSERT_EQ(run.status, 0u) << run.err;
        const std::string path = write_file("doc.json", run.out);
        // The record type has to match the mode, since read_back asks the reader for records of
        // that type.
        const std::string read = std::string(dump_case.mode) == "cell" ? read_back<Cell>(path, run.out)
                                                                       : read_back<Part>(path, run.out);
        EXPECT_EQ(read, run.out);
    }
}

TEST_F(ReadDump, DocumentsOfManyChunksReadBackByteForByte) {
    // The second string is the database's text itself here, not the name of a file to load.
    const struct {
        const char* mode;
        const char* database;
    } dumps[] = {{"cell", "generate cells 300 10\n"}, {"parts", "generate parts 300 5 2 4\n"}};
    for (const auto& dump_case : dumps) {
        SCOPED_TRACE(dump_case.database);
        const ToolRun run = dump(dump_case.mode, dump_case.database);
        ASSERT_EQ(run.status, 0u) << run.err;
        // More than 262144 bytes, so the document is sure to span several of the reader's 64 KiB
        // chunks.
        ASSERT_GT(run.out.size(), 4u * 65536);
        const std::string path = write_file("doc.json", run.out);
        const std::string read = std::string(dump_case.mode) == "cell" ? read_back<Cell>(path, run.out)
                                                                       : read_back<Part>(path, run.out);
        EXPECT_EQ(read, run.out);
    }
}

// The diff takes records with equal digests as equal: a digest must follow
// the record's bytes wherever the record stands, across the reader's 64 KiB
// chunks too, and change with a byte at either end or inside.
TEST_F(ReadDump, RecordDigestsFollowTheRecordsBytes) {
    Cell base;
    base.id = 7;
    base.name = "R0603";
    base.description = Getter{0, std::string("Chip resistor, 0603")};
    for (std::int32_t i = 1; i <= 9; ++i) {
        CellPin pin;
        pin.id = i;
        pin.name = Getter{0, std::to_string(i)};
        pin.padstack = Getter{0, std::string("RECT")};
        pin.xy_raw = std::make_pair(-775 * i, 13);
        base.pins.push_back(pin);
    }
    // The variants keep the length of the base record: the id 7 becomes 8 near its start, 13
    // becomes 14 in the last pin, and 0603 becomes 0604 in between. The digest thus has to depend
    // on the bytes themselves, not just on how many there are.
    Cell renumbered = base;
    renumbered.id = 8;
    Cell last_pin_moved = base;
    last_pin_moved.pins.back().xy_raw->second = 14;
    Cell described = base;
    described.description.value = "Chip resistor, 0604";
    const std::vector<std::pair<const char*, Cell>> variants = {
        {"renumbered", renumbered}, {"last pin moved", last_pin_moved}, {"described", described}};

    // The base record again and again, each variant after the first copy
    // past 64 KiB, and the base record last.
    std::string bytes = json(DocumentHead());
    std::vector<bool> is_base;
    // Keeps is_base in step with the text, one entry per record; the commas and the closing count
    // are both derived from it.
    const auto add = [&](const Cell& cell, bool base_copy) {
        bytes += (is_base.empty() ? "" : ",") + json(cell);
        is_base.push_back(base_copy);
    };
    std::size_t variant = 0;
    while (bytes.size() < 5 * 65536 || variant < variants.size()) {
        add(base, true);
        // The first variant goes in once the text is past 65536 bytes, the second past 131072 and
        // the third past 196608, each right after a copy of the base record.
        if (bytes.size() > (variant + 1) * 65536 && variant < variants.size()) {
            add(variants[variant++].second, false);
        }
    }
    add(base, true);
    bytes += "],\"count\":" + std::to_string(is_base.size()) + "}\r\n";

    File file(write_file("doc.json", bytes));
    DocumentReader reader(file.get(), "doc.json", RecordDigests::taken);
    Cell cell;
    std::vector<RecordDigest> digests;
    std::size_t crossing = 0;
    while (reader.next(cell)) {
        digests.push_back(reader.record_digest());
        // record_end() is one past the last byte, hence the - 1: a record from 65000 to 65536 lies
        // wholly in the first chunk, while one ending at 65537 reaches into the second.
        crossing += reader.record_begin() / 65536 != (reader.record_end() - 1) / 65536 ? 1 : 0;
    }
    // is_base is indexed by the digests' positions below, so the two sizes have to agree first.
    ASSERT_EQ(digests.size(), is_base.size());
    EXPECT_GE(crossing, 4u) << "records across a chunk's end";
    std::size_t seen = 0;
    for (std::size_t i = 0; i < digests.size(); ++i) {
        if (is_base[i]) {
            EXPECT_EQ(digests[i], digests[0]) << "copy " << i;
        } else {
            // The variants were added in the order of their list, so seen picks the name of the
            // one at hand.
            EXPECT_NE(digests[i], digests[0]) << variants[seen].first;
            ++seen;
        }
    }
    EXPECT_EQ(seen, variants.size());
}

TEST_F(ReadDump, ADumpThatEndedWithTooManyRecordsIsCutShort) {
    // Asks for one cell more than the 100000 records the reader finds below. The dump ends with
    // status 6, and what it wrote up to then is still saved and read.
    const ToolRun run = dump("cell", "generate cells 100001 1\n");
    ASSERT_EQ(run.status, 6u);
    const std::string path = write_file("doc.json", run.out);
    File file(path);
    // The name given here differs from the file's own, which shows that the message carries the
    // name the reader was given.
    DocumentReader reader(file.get(), "old.json");
    Cell cell;
    std::uint32_t records = 0;
    try {
        while (reader.next(cell)) {
            ++records;
        }
        // Reached only if next() reports a regular end, which would pass a cut document off as
        // complete.
        ADD_FAILURE() << "read to the end";
    } catch (const DocumentError& error) {
        EXPECT_EQ(std::string(error.what()), "old.json: document cut short at byte " +
                                                 std::to_string(run.out.size()) + ": the dump did not complete");
        // The offset is the size of the output, the place where the document breaks off.
        EXPECT_EQ(error.offset(), run.out.size());
    }
    // All records before the cut are handed over; the exception comes only when the next one is
    // asked for.
    EXPECT_EQ(records, 100000u);
}

}  // namespace
