// Runs complib-audit.exe on documents that the pinned tool dumps from
// stand-in databases.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "harness.h"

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

    // The files of the folder but those the harness keeps there.
    std::vector<std::string> files_left() const {
        const std::vector<std::string> harness = {"library.db", "stderr.bin", "stdout.bin", "trace.txt"};
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
            const std::string name = entry.path().filename().string();
            if (std::find(harness.begin(), harness.end(), name) == harness.end()) {
                left.push_back(name);
            }
        }
        std::sort(left.begin(), left.end());
        return left;
    }
};
