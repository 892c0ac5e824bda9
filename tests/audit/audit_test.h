// Runs complib-audit.exe on documents that the pinned tool dumps from
// stand-in databases.
#pragma once

#include <string>
#include <vector>

#include "harness.h"

inline std::string audit_path() {
    return build_dir() + "\\bin\\complib-audit.exe";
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
