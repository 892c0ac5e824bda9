/*
 * Copies a case's files into place, then starts its programs one after another and compares exit
 * status, standard output and standard error with what the case expects. Paths, arguments and
 * expected files may hold {kit} and {temp}, which are filled in before use. Each step reports
 * through a string that is empty on success, and the first run with a problem ends the case. The
 * runs of a case share its temporary folder, so a later run can use what an earlier one left
 * there. The captured output goes to two fixed files in the scratch folder, so cases cannot run
 * side by side with the same scratch folder.
 */
#include "case_run.h"

#include <windows.h>

#include <cstdio>

#include "child.h"
#include "files.h"

namespace {

// Long enough for a loaded machine; a hung program fails its case instead
// of hanging the self-test.
constexpr unsigned long time_limit_ms = 60000;

std::string replaced(std::string text, const std::string& placeholder, const std::string& value) {
    // The search goes on behind the inserted value, so a value that itself contains the
    // placeholder is not expanded again and the loop ends.
    for (std::size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + value.size())) {
        text.replace(at, placeholder.size(), value);
    }
    return text;
}

std::string expand(const std::string& text, const Places& places, const std::string& temp) {
    return replaced(replaced(text, "{kit}", places.kit), "{temp}", temp);
}

std::string status_text(unsigned long status) {
    char text[16];
    // Large values, which Windows uses for crashes, are shown in hexadecimal: 3221225477 becomes
    // 0xc0000005, while 64 stays 64.
    std::snprintf(text, sizeof text, status >= 0x80000000ul ? "0x%08lx" : "%lu", status);
    return text;
}

// Empty when the stream holds what was expected, else where it first differs.
std::string difference(const char* stream, const std::string& expected, const std::string& actual) {
    if (actual == expected) {
        return "";
    }
    // Stops at the end of the shorter text if that is where they part. Expected abc and actual abd
    // differ at byte 2; actual ab also gives byte 2, with the sizes 2 and 3 added.
    std::size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) {
        ++at;
    }
    std::string text = std::string(stream) + " differs at byte " + std::to_string(at);
    if (actual.size() != expected.size()) {
        text += " (" + std::to_string(actual.size()) + " bytes, expected " +
                std::to_string(expected.size()) + ")";
    }
    return text;
}

// The first line of what a program wrote to standard error, for the report.
std::string first_line(const std::string& text) {
    const std::string line = text.substr(0, text.find_first_of("\r\n"));
    return line.size() > 160 ? line.substr(0, 160) + "..." : line;
}

// Two names stand for the tool's own programs; anything else is taken as a path that may hold
// placeholders.
std::string program_path(const std::string& program, const Places& places, const std::string& temp) {
    if (program == "complib-dump") {
        return places.kit + "\\complib-dump.exe";
    }
    return program == "complib-pin" ? places.pin_tool : expand(program, places, temp);
}

// An expected file, its placeholders filled in; false when it cannot be read.
bool expected_bytes(const std::string& file, const Places& places, const std::string& temp,
                    std::string& bytes, std::string& problem) {
    bytes.clear();
    // No file named means that the stream must stay empty, so the empty bytes are the expectation
    // and not a failure.
    if (file.empty()) {
        return true;
    }
    if (!read_file(places.kit + "\\selftest\\" + file, bytes)) {
        problem = "the expected file selftest\\" + file + " cannot be read";
        return false;
    }
    bytes = expand(bytes, places, temp);
    return true;
}

// What would keep the run from being judged, such as a missing program, an unreadable expected
// file or a time-out, returns at once. After a finished run all differences are gathered, so that
// one report shows the status and both streams.
std::string check_run(const ExpectedRun& expected, const Places& places, const std::string& temp) {
    const std::string program = program_path(expected.program, places, temp);
    if (!file_exists(program)) {
        return expected.program == "complib-pin"
                   ? "complib-pin.exe is not beside the kit (" + program +
                         "): unpack the tool's archive into the same place"
                   : program + " is missing";
    }
    std::string out, err, problem;
    if (!expected_bytes(expected.stdout_file, places, temp, out, problem) ||
        !expected_bytes(expected.stderr_file, places, temp, err, problem)) {
        return problem;
    }
    std::vector<std::string> arguments;
    for (const std::string& argument : expected.arguments) {
        arguments.push_back(expand(argument, places, temp));
    }
    const std::string folder = expected.folder.empty() ? temp : expand(expected.folder, places, temp);
    // Every run writes to these same two files, so they are read back below before the next run
    // replaces them.
    const std::string out_path = places.scratch + "\\stdout.bin";
    const std::string err_path = places.scratch + "\\stderr.bin";
    const ChildRun run = run_child(program, arguments, folder, out_path, err_path, time_limit_ms);
    if (!run.started) {
        return program + " cannot be started (error " + std::to_string(run.error) + ")";
    }
    if (!run.finished) {
        return program + " did not finish within " + std::to_string(time_limit_ms / 1000) +
               " s and was ended";
    }
    std::string actual_out, actual_err;
    if (!read_file(out_path, actual_out) || !read_file(err_path, actual_err)) {
        return "its standard output or error cannot be read back from " + places.scratch;
    }
    std::string problems;
    const auto add = [&problems](const std::string& problem) {
        if (!problem.empty()) {
            problems += (problems.empty() ? "" : "; ") + problem;
        }
    };
    if (run.status != expected.status) {
        add("exit status " + status_text(run.status) + ", expected " + status_text(expected.status));
    }
    const std::string err_difference = difference("standard error", err, actual_err);
    // The start of the actual error text often tells why the run went wrong, so it is added when
    // the stream differs and is not empty.
    add(err_difference.empty() || actual_err.empty()
            ? err_difference
            : err_difference + ": \"" + first_line(actual_err) + "\"");
    add(difference("standard output", out, actual_out));
    return problems;
}

}  // namespace

std::string run_case(const Case& tested, const Places& places, const std::string& temp) {
    for (const CaseCopy& copy : tested.copies) {
        const std::string from = expand(copy.from, places, temp);
        // TRUE makes the copy fail if the target exists, so a case cannot overwrite a file by
        // naming the same target twice.
        const std::string to = expand(copy.to, places, temp);
        // A copy of a read-only file is read-only too: made writable, it can be removed.
        if (!CopyFileA(from.c_str(), to.c_str(), TRUE) ||
            !SetFileAttributesA(to.c_str(), FILE_ATTRIBUTE_NORMAL)) {
            return "cannot copy " + from + " to " + to;
        }
    }
    for (std::size_t i = 0; i < tested.runs.size(); ++i) {
        const std::string problem = check_run(tested.runs[i], places, temp);
        if (!problem.empty()) {
            // The number of the run is given only when there are several, counted from 1.
            return tested.runs.size() == 1 ? problem
                                           : "run " + std::to_string(i + 1) + " of " +
                                                 std::to_string(tested.runs.size()) + ": " + problem;
        }
    }
    return "";
}
