/*
 * Starts a program with its output and error sent to two files, waits for it up to a time limit
 * and reports how that went. The arguments are joined into one quoted command line, since Windows
 * passes a single string. The result separates three outcomes: not started, with the system's
 * error; started but ended at the limit; and finished, with the exit status.
 */
#include "child.h"

#include <windows.h>

namespace {

// Quotes one argument so that the child's runtime splits it back unchanged.
std::string quoted(const std::string& argument) {
    std::string text = "\"";
    // Backslashes are held back until the next character is known, because they are special only
    // before a quote. Those in a\b stay single, a\"b becomes a\\\"b, and one at the very end is
    // doubled so that it does not escape the closing quote.
    std::size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        text.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        text += c;
    }
    text.append(backslashes * 2, '\\');
    return text + '"';
}

HANDLE open_for_child(const char* path, DWORD access, DWORD disposition) {
    // TRUE makes the handle inheritable; without it the child could not use it as a standard
    // stream.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return CreateFileA(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, disposition,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

ChildRun run_child(const std::string& program, const std::vector<std::string>& arguments,
                   const std::string& folder, const std::string& out_path,
                   const std::string& err_path, unsigned long time_limit_ms) {
    std::string command_line = quoted(program);
    for (const std::string& argument : arguments) {
        command_line += ' ' + quoted(argument);
    }
    ChildRun run;
    HANDLE in = INVALID_HANDLE_VALUE;
    HANDLE out = INVALID_HANDLE_VALUE;
    HANDLE err = INVALID_HANDLE_VALUE;
    PROCESS_INFORMATION process{};
    // Each step's error is taken at once: a later call that succeeds may set it too.
    if ((in = open_for_child("NUL", GENERIC_READ, OPEN_EXISTING)) == INVALID_HANDLE_VALUE ||
        (out = open_for_child(out_path.c_str(), GENERIC_WRITE, CREATE_ALWAYS)) ==
            INVALID_HANDLE_VALUE ||
        (err = open_for_child(err_path.c_str(), GENERIC_WRITE, CREATE_ALWAYS)) ==
            INVALID_HANDLE_VALUE) {
        run.error = GetLastError();
    } else {
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = in;
        startup.hStdOutput = out;
        startup.hStdError = err;
        run.started = CreateProcessA(program.c_str(), &command_line[0], nullptr, nullptr, TRUE, 0,
                                     nullptr, folder.c_str(), &startup, &process) != FALSE;
        run.error = run.started ? 0 : GetLastError();
    }
    // Runs after success and failure alike. A started child holds its own inherited handles, so
    // closing these does not cut it off.
    for (const HANDLE handle : {in, out, err}) {
        if (handle != INVALID_HANDLE_VALUE) {
            CloseHandle(handle);
        }
    }
    if (!run.started) {
        return run;
    }
    // status is fetched only for a child that ended by itself, so it has meaning only when
    // finished is true.
    run.finished = WaitForSingleObject(process.hProcess, time_limit_ms) == WAIT_OBJECT_0;
    if (run.finished) {
        GetExitCodeProcess(process.hProcess, &run.status);
    } else {
        // Its files are free again only once it has ended.
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, 10000);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return run;
}
