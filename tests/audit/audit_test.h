// Runs complib-audit.exe on documents that the pinned tool dumps from
// stand-in databases.
#pragma once

#include <string>
#include <vector>

#include "harness.h"

// What follows the refusal of a file whose first bytes are not those of a document.
inline const std::string mark_advice =
    ": complib-dump writes none; remove the file's first 3 bytes (EF BB BF), or write the document again with "
    "cmd.exe's >";
inline const std::string utf16_advice =
    ": the document is UTF-8 as complib-dump writes it, which Windows PowerShell 5's > re-encodes; write it byte for "
    "byte with cmd.exe's > or PowerShell 7.4's";
inline const std::string database_advice =
    ": a database or another file, not a document; dump the library with complib-dump first";

inline std::string audit_path() {
    return build_dir() + "\\bin\\complib-audit.exe";
}

// The string values of every `"key":` member of a JSON report, in its order,
// each as it stands between its quotes (escapes kept).
inline std::vector<std::string> json_strings_of(const std::string& report, const std::string& key) {
    std::vector<std::string> values;
    const std::string opening = "\"" + key + "\":\"";
    for (std::size_t at = report.find(opening); at != std::string::npos; at = report.find(opening, at)) {
        at += opening.size();
        const std::size_t begin = at;
        while (at < report.size() && report[at] != '"') {
            at += report[at] == '\\' ? 2 : 1;
        }
        values.push_back(report.substr(begin, at - begin));
    }
    return values;
}

class AuditTest : public ToolTest {
protected:
    // Dumps a stand-in database text and saves the document as `name`.
    std::string document(const std::string& name, const std::string& mode, const std::string& database) {
        const ToolRun dumped = dump(mode, database);
        EXPECT_EQ(dumped.status, 0u) << dumped.err;
        return write_file(name, dumped.out);
    }

    ToolRun audit(const std::vector<std::string>& arguments) {
        return run_program(audit_path(), arguments);
    }
};
