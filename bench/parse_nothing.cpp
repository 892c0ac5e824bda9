// Parses a JSON file with a handler that does nothing, in chunks of 64 KiB:
// what a document reader built on the parser cannot beat. One source, one
// program per parser (COMPLIB_PARSE_RAPIDJSON or COMPLIB_PARSE_BOOST); with
// neither, the program reads the file with the document reader itself.
#include <cstdio>
#include <cstdlib>
#include <vector>

#if defined(COMPLIB_PARSE_RAPIDJSON)
#include <rapidjson/filereadstream.h>
#include <rapidjson/reader.h>
#elif defined(COMPLIB_PARSE_BOOST)
#include <boost/json/basic_parser_impl.hpp>
#include <boost/json/src.hpp>
#else
#include "document/reader.h"
#endif

namespace {

constexpr std::size_t chunk_size = 64 * 1024;

#if defined(COMPLIB_PARSE_RAPIDJSON)

// The stream refills chunk from the file as the reader consumes it, so chunk has to outlive the
// stream. Encoding validation makes the parser check the UTF-8 of strings too, and the stop flag
// ends the parse after the root value, so what follows it in the file is not judged.
bool parse(std::FILE* file) {
    std::vector<char> chunk(chunk_size);
    rapidjson::FileReadStream stream(file, chunk.data(), chunk.size());
    rapidjson::BaseReaderHandler<> nothing;
    rapidjson::Reader reader;
    return !reader.Parse<rapidjson::kParseValidateEncodingFlag | rapidjson::kParseStopWhenDoneFlag>(stream, nothing)
                .IsError();
}

#elif defined(COMPLIB_PARSE_BOOST)

// The set of members that basic_parser expects of a handler. Each callback returns true, which
// tells the parser to go on; false would need an error code set with it.
struct Nothing {
    using string_view = boost::json::string_view;
    using error_code = boost::json::error_code;
    // The largest size_t for all four limits, so that no array, object, string or key is refused
    // for its size.
    static constexpr std::size_t max_array_size = static_cast<std::size_t>(-1);
    static constexpr std::size_t max_object_size = static_cast<std::size_t>(-1);
    static constexpr std::size_t max_string_size = static_cast<std::size_t>(-1);
    static constexpr std::size_t max_key_size = static_cast<std::size_t>(-1);
    bool on_document_begin(error_code&) { return true; }
    bool on_document_end(error_code&) { return true; }
    bool on_object_begin(error_code&) { return true; }
    bool on_object_end(std::size_t, error_code&) { return true; }
    bool on_array_begin(error_code&) { return true; }
    bool on_array_end(std::size_t, error_code&) { return true; }
    bool on_key_part(string_view, std::size_t, error_code&) { return true; }
    bool on_key(string_view, std::size_t, error_code&) { return true; }
    bool on_string_part(string_view, std::size_t, error_code&) { return true; }
    bool on_string(string_view, std::size_t, error_code&) { return true; }
    bool on_number_part(string_view, error_code&) { return true; }
    bool on_int64(std::int64_t, string_view, error_code&) { return true; }
    bool on_uint64(std::uint64_t, string_view, error_code&) { return true; }
    bool on_double(double, string_view, error_code&) { return true; }
    bool on_bool(bool, error_code&) { return true; }
    bool on_null(error_code&) { return true; }
    bool on_comment_part(string_view, error_code&) { return true; }
    bool on_comment(string_view, error_code&) { return true; }
};

bool parse(std::FILE* file) {
    std::vector<char> chunk(chunk_size);
    boost::json::basic_parser<Nothing> parser{boost::json::parse_options()};
    boost::json::error_code ec;
    for (;;) {
        const std::size_t got = std::fread(chunk.data(), 1, chunk.size(), file);
        // The first argument says whether more input may follow. At the end of the file got is 0,
        // so a last empty write with false lets the parser complete the document or report that it
        // is cut short.
        parser.write_some(got != 0, chunk.data(), got, ec);
        if (ec || got == 0) {
            return !ec && parser.done();
        }
    }
}

#else

// One record is reused for the whole document. The result is true whenever the loop ends normally;
// a DocumentError leaves through this function and becomes false in parse().
template <class Record>
bool read_all(DocumentReader& reader) {
    Record record;
    while (reader.next(record)) {
    }
    return true;
}

bool parse(std::FILE* file) {
    try {
        DocumentReader reader(file, "document");
        // The head's mode decides the record type, so it has to be known before the first record
        // is read.
        return reader.head().mode == DocumentMode::cell ? read_all<Cell>(reader) : read_all<Part>(reader);
    } catch (const DocumentError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return false;
    }
}

#endif

}  // namespace

int main(int argc, char** argv) {
    // A wrong argument count and a file that cannot be opened both end up as null, and so share
    // the usage message and status 64.
    std::FILE* file = argc == 2 ? std::fopen(argv[1], "rb") : nullptr;
    if (file == nullptr) {
        std::fprintf(stderr, "usage: parse-nothing FILE.json\n");
        return 64;
    }
    const bool ok = parse(file);
    std::fclose(file);
    return ok ? 0 : 1;
}
