// The part of the Windows tests' harness (e2e/harness.h) that the audit's
// end-to-end tests use, on POSIX: runs a program and captures what a caller
// sees, in a scratch folder of the test's own. The documents come from the
// Windows build's tool pinned to the stand-ins, run under Wine.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

struct ToolRun {
    std::string out;
    std::string err;
    unsigned long status = 0;  // the exit status, or 128 + the signal that ended it
};

std::string read_binary_file(const std::string& path);

class ToolTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a file into the scratch folder and gives its path.
    std::string write_file(const std::string& name, const std::string& content);

    // Runs a program with exactly these arguments from `working_folder` (the
    // test's own current folder when empty); the variables given are set for
    // the child only.
    ToolRun run_program(const std::string& program, const std::vector<std::string>& arguments,
                        const std::string& working_folder = "",
                        const std::vector<std::pair<std::string, std::string>>& environment = {});

    // Runs "complib-dump MODE <stand-ins of variant> <database>" on a database text.
    ToolRun dump(const std::string& mode, const std::string& database, const std::string& variant = "full");

    std::string database_path() const { return folder_ + "/library.db"; }

    // Standard output goes here instead of a fresh file when set (e.g. a device).
    std::string stdout_target;
    // When set, standard output is a pipe whose reader takes this many bytes
    // (what the run then gives as out) and closes its end.
    std::size_t stdout_pipe_closed_after = 0;
    // When set, standard input is this file instead of /dev/null.
    std::string stdin_source;

    std::string folder_;
};

// The document's line end as it reaches the stream.
inline constexpr const char crlf[] = "\r\n";
