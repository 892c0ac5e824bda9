// One run of a program under test, its standard output and error going to
// files, within a time limit.
#pragma once

#include <string>
#include <vector>

struct ChildRun {
    bool started = false;
    bool finished = false;     // false: it ran past the time limit and was ended
    unsigned long status = 0;  // when finished
    unsigned long error = 0;   // GetLastError() when it could not be started
};

// Runs `program` with `arguments` from `folder` (standard input the NUL
// device), its standard output into `out_path` and its standard error into
// `err_path`, both made anew.
ChildRun run_child(const std::string& program, const std::vector<std::string>& arguments,
                   const std::string& folder, const std::string& out_path,
                   const std::string& err_path, unsigned long time_limit_ms);
