// Pieces of the documents and traces that many tests expect.
#pragma once

#include <cstddef>
#include <string>

#include "harness.h"

// The document up to its records, with the stand-in's default base unit.
inline const std::string cell_open =
    R"({"mode":"cell","base_unit_hr":0,"base_unit_code":1,"records":[)";
inline const std::string parts_open = R"({"mode":"parts","records":[)";

// Compares documents too large to print: on a difference, says where.
inline ::testing::AssertionResult same_document(const std::string& out,
                                                const std::string& expected) {
    if (out == expected) {
        return ::testing::AssertionSuccess();
    }
    std::size_t at = 0;
    while (at < out.size() && at < expected.size() && out[at] == expected[at]) {
        ++at;
    }
    return ::testing::AssertionFailure() << "output differs from byte " << at << "; size "
                                         << out.size() << " of " << expected.size();
}

inline std::string closing(unsigned count) {
    return "],\"count\":" + std::to_string(count) + "}" + crlf;
}

// The stand-ins' trace of a run that loaded `database` and released the
// enumerator and the database object; `before_unload` stands between the
// releases and the module's unload (standard error, when it shares the file).
inline std::string released_trace(const std::string& mode, const std::string& database,
                                  const std::string& before_unload = "") {
    const bool cell = mode == "cell";
    return "Loader 0 " + database + "\r\nRelease " + (cell ? "EnumCellDBCell" : "EnumPartsDBPart") +
           "\r\nRelease " + (cell ? "CellDB" : "PartsDB") + "\r\n" + before_unload + "unload " +
           (cell ? "CellDB40.dll" : "PartsDB40.dll") + "\r\n";
}

// One row of a record body's failure table: the library (a stand-in variant
// and lines added to the test's one-record database), what standard output
// holds after the record's name, and the failure's message.
struct BodyFailure {
    const char* name;
    const char* variant;
    const char* database;
    const char* out;
    const char* message;
};

inline std::string body_failure_name(const ::testing::TestParamInfo<BodyFailure>& info) {
    return info.param.name;
}
