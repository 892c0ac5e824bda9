/*
 * Appends one line to the trace file, opening and closing it on each call, and ends the process if
 * that fails.
 */
#include "trace.h"

#include <windows.h>

#include <string>

#include "abort.h"
#include "environment.h"

void trace(std::string_view line) {
    const std::string path = environment_variable("STANDIN_TRACE");
    if (path.empty()) {
        return;
    }
    // Append access without general write access makes the system put each write at the current
    // end of the file, whoever else extended it.
    const HANDLE file = CreateFileA(path.c_str(), FILE_APPEND_DATA,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        abort_stand_in("cannot open the trace file " + path);
    }
    std::string record(line);
    record += "\r\n";
    DWORD written = 0;
    const BOOL ok =
        WriteFile(file, record.data(), static_cast<DWORD>(record.size()), &written, nullptr);
    CloseHandle(file);
    // A short write counts as a failure too.
    if (!ok || written != record.size()) {
        abort_stand_in("cannot write the trace file " + path);
    }
}
