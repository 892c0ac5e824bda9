// Runs the real complib-dump.exe against the stand-in vendor libraries and
// captures everything a caller sees: standard output, standard error and the
// exit status.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

struct ToolRun {
    std::string out;
    std::string err;
    unsigned long status = 0;
};

// Windows path of the build folder.
std::string build_dir();

// Windows path of a stand-in library folder, e.g. "full" or a variant's name.
std::string standin_dir(const std::string& variant = "full");

// Windows path of a fixture folder that holds no stand-in, e.g. "unreadable".
std::string fixture_dir(const std::string& name);

// Windows path of the tool in a stand-in library folder, pinned to its libraries.
std::string tool_path(const std::string& variant = "full");

// One test's scratch folder, removed afterwards.
class ToolTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a file into the scratch folder and gives its Windows path.
    std::string write_file(const std::string& name, const std::string& content);

    // Runs the tool pinned to the stand-ins of `tool_variant` with exactly these
    // arguments. Environment variables given here (name, value) are set for
    // the child only.
    ToolRun run(const std::vector<std::string>& arguments,
                const std::vector<std::pair<std::string, std::string>>& environment = {},
                const std::string& tool_variant = "full");

    // Runs any program so, from `working_folder` (the test program's own current folder when empty).
    ToolRun run_program(const std::string& program, const std::vector<std::string>& arguments,
                        const std::string& working_folder = "",
                        const std::vector<std::pair<std::string, std::string>>& environment = {});

    // Runs a program from the test's own folder with arguments in UTF-8,
    // through the wide command line: it can carry what no ANSI code page
    // holds.
    ToolRun run_program_unicode(const std::string& program, const std::vector<std::string>& arguments);
    // The same with arguments in UTF-16, which can carry what UTF-8 cannot:
    // a lone surrogate.
    ToolRun run_program_wide(const std::string& program, const std::vector<std::wstring>& arguments);

    // Copies a file into the scratch folder as `name` (which may hold
    // subfolders, made as needed) and gives its Windows path.
    std::string copy_file(const std::string& source, const std::string& name);

    // Runs "complib-dump MODE <stand-ins of variant> <database>" on a database text.
    ToolRun dump(const std::string& mode, const std::string& database,
                 const std::string& variant = "full",
                 const std::vector<std::pair<std::string, std::string>>& environment = {});

    // Where dump() writes its database.
    std::string database_path() const { return folder_ + "\\library.db"; }

    // The scratch folder's path of the stand-ins' trace file.
    std::string trace_path() const { return folder_ + "\\trace.txt"; }
    std::string read_trace() const;

    // Standard output goes here instead of a fresh file when set (e.g. a device).
    std::string stdout_target;
    // When set, standard output is a pipe whose reader takes this many bytes
    // (what run() then gives as out) and closes its end.
    size_t stdout_pipe_closed_after = 0;
    // Standard error is appended to the trace file, so that the order of the
    // failure line among the releases shows.
    bool stderr_into_trace = false;
    // When set, standard input is this file instead of NUL.
    std::string stdin_source;

    std::string folder_;

private:
    // When set, the command line the child is started with.
    std::wstring wide_command_line;
};

// The document's line end as it reaches the stream.
inline constexpr const char crlf[] = "\r\n";

std::string read_binary_file(const std::string& path);

// The resource bytes of one type and id in an executable, read without
// running it; a sentence saying why when there are none.
std::string resource_bytes(const std::string& path, LPCSTR type, LPCSTR id);
