/*
 * Starts a program as a child process with its three standard streams redirected, waits for it to
 * end and gives back its output, errors and exit status. The run variants end in run_program,
 * which builds the command line, opens the handles, sets the environment and collects the results.
 * Options travel through the fixture's fields, so a test sets them before the run. Each test has
 * its own scratch folder, made in SetUp and deleted in TearDown, where its inputs, captured
 * streams and trace lie unless a test points elsewhere.
 */
#include "harness.h"

#include <windows.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

// Cuts the last two parts off the running program's path, so C:\b\bin\t.exe gives C:\b. The result
// depends on where the test program lies, not on the current folder.
std::string build_dir() {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string exe(path, length);
    // <build>\bin\<test>.exe
    const std::string bin = exe.substr(0, exe.find_last_of('\\'));
    return bin.substr(0, bin.find_last_of('\\'));
}

namespace {

// Quotes one argument so that the child's runtime splits it back unchanged.
template <typename Char>
std::basic_string<Char> quote_argument(const std::basic_string<Char>& argument) {
    // The quotes are put on every argument, so an empty one still reaches the child as "" instead
    // of vanishing.
    std::basic_string<Char> quoted(1, Char('"'));
    // Counts backslashes held back, since how many to write depends on the character that follows
    // them.
    size_t backslashes = 0;
    for (const Char c : argument) {
        if (c == Char('\\')) {
            ++backslashes;
            continue;
        }
        if (c == Char('"')) {
            // Before a quote each backslash is doubled and one more escapes the quote itself: one
            // backslash and a quote become three backslashes and a quote.
            quoted.append(backslashes * 2 + 1, Char('\\'));
        } else {
            // Before any other character backslashes are literal and keep their number, as in
            // C:\x.
            quoted.append(backslashes, Char('\\'));
        }
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, Char('\\'));
    quoted += Char('"');
    return quoted;
}

template <typename Char>
std::basic_string<Char> join_command_line(const std::basic_string<Char>& program,
                                          const std::vector<std::basic_string<Char>>& arguments) {
    std::basic_string<Char> command_line = quote_argument(program);
    for (const auto& argument : arguments) {
        command_line += Char(' ');
        command_line += quote_argument(argument);
    }
    return command_line;
}

// Works for both the ANSI and the wide structure. Windows ignores the three handles unless
// STARTF_USESTDHANDLES is set.
template <typename StartupInfo>
StartupInfo standard_handles(HANDLE in, HANDLE out, HANDLE err) {
    StartupInfo startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    return startup;
}

// UTF-16 needs no more units than UTF-8 has bytes, so a buffer of text.size() units is enough. It
// is then cut to the count returned: four bytes of one emoji become two units. Empty text gives 0
// and stays empty.
std::wstring utf8_to_wide(const std::string& text) {
    std::wstring wide(text.size(), L'\0');
    wide.resize(static_cast<size_t>(MultiByteToWideChar(
        CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &wide[0], static_cast<int>(wide.size()))));
    return wide;
}

// The handle must be inheritable for the child to use it as a standard stream. Sharing for reading
// and writing lets the trace file be opened again by others while the child holds it. The caller
// closes the handle.
HANDLE open_inheritable(const std::string& path, DWORD access, DWORD disposition) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE handle = CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        throw std::runtime_error("cannot open " + path);
    }
    return handle;
}

// Sets the variables in the test process itself, because the child is started with a copy of its
// parent's environment. The destructor deletes them, so a variable that had a value before does
// not get it back.
class ScopedEnvironment {
public:
    explicit ScopedEnvironment(const std::vector<std::pair<std::string, std::string>>& variables)
        : variables_(variables) {
        for (const auto& [name, value] : variables_) {
            SetEnvironmentVariableA(name.c_str(), value.c_str());
        }
    }
    ~ScopedEnvironment() {
        for (const auto& variable : variables_) {
            SetEnvironmentVariableA(variable.first.c_str(), nullptr);
        }
    }

private:
    std::vector<std::pair<std::string, std::string>> variables_;
};

}  // namespace

std::string standin_dir(const std::string& variant) {
    return build_dir() + "\\standin\\" + variant;
}

std::string fixture_dir(const std::string& name) {
    return build_dir() + "\\fixtures\\" + name;
}

std::string tool_path(const std::string& variant) {
    return standin_dir(variant) + "\\complib-dump.exe";
}

// A file that cannot be opened reads as an empty string, so a trace that was never written
// compares equal to "".
std::string read_binary_file(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string resource_bytes(const std::string& path, LPCSTR type, LPCSTR id) {
    const HMODULE module =
        LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (module == nullptr) {
        return "cannot load " + path;
    }
    std::string bytes = "no such resource";
    if (const HRSRC resource = FindResourceA(module, id, type)) {
        // The pointer leads into the mapped module, so the bytes are copied before FreeLibrary
        // unmaps it.
        const char* data = static_cast<const char*>(LockResource(LoadResource(module, resource)));
        bytes.assign(data, SizeofResource(module, resource));
    }
    FreeLibrary(module);
    return bytes;
}

// The process id separates test programs running at once, and the counter separates tests within
// one. Since Windows reuses process ids, a folder left under the same name is removed first.
void ToolTest::SetUp() {
    static std::atomic<unsigned> counter{0};
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    std::ostringstream name;
    name << temp << "complib-test-" << GetCurrentProcessId() << '-' << counter++;
    folder_ = name.str();
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
}

void ToolTest::TearDown() {
    // With an error code remove_all does not throw, so a file still in use cannot fail the test
    // here.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

std::string ToolTest::write_file(const std::string& name, const std::string& content) {
    const std::string path = folder_ + "\\" + name;
    // The temporary stream is closed at the end of this statement, so the content is on disk
    // before the path is returned.
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

std::string ToolTest::read_trace() const {
    return read_binary_file(trace_path());
}

std::string ToolTest::copy_file(const std::string& source, const std::string& name) {
    const std::filesystem::path target = std::filesystem::path(folder_) / name;
    std::filesystem::create_directories(target.parent_path());
    std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing);
    return folder_ + "\\" + name;
}

ToolRun ToolTest::run(const std::vector<std::string>& arguments,
                      const std::vector<std::pair<std::string, std::string>>& environment,
                      const std::string& tool_variant) {
    return run_program(tool_path(tool_variant), arguments, "", environment);
}

ToolRun ToolTest::run_program_unicode(const std::string& program,
                                      const std::vector<std::string>& arguments) {
    std::vector<std::wstring> wide;
    for (const std::string& argument : arguments) {
        wide.push_back(utf8_to_wide(argument));
    }
    return run_program_wide(program, wide);
}

ToolRun ToolTest::run_program_wide(const std::string& program,
                                   const std::vector<std::wstring>& arguments) {
    // A non-empty wide_command_line makes run_program use CreateProcessW and ignore the narrow
    // line it builds. It is cleared afterwards so that the next run is narrow again.
    wide_command_line = join_command_line(utf8_to_wide(program), arguments);
    const ToolRun run = run_program(program, {});
    wide_command_line.clear();
    return run;
}

// Opens the streams, starts the child, drops the parent's copies of the handles, drains the pipe
// if there is one, waits, and reads the captured files last, when the child has finished writing.
// It throws when the child cannot be started; a non-zero exit status is just a result.
ToolRun ToolTest::run_program(const std::string& program, const std::vector<std::string>& arguments,
                              const std::string& working_folder,
                              const std::vector<std::pair<std::string, std::string>>& environment) {
    const std::string out_path = stdout_target.empty() ? folder_ + "\\stdout.bin" : stdout_target;
    const std::string err_path = stderr_into_trace ? trace_path() : folder_ + "\\stderr.bin";

    std::string command_line = join_command_line(program, arguments);

    HANDLE pipe_end = nullptr;
    HANDLE out = nullptr;
    if (stdout_pipe_closed_after != 0) {
        SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        if (!CreatePipe(&pipe_end, &out, &inherit, 0)) {
            throw std::runtime_error("cannot make a pipe");
        }
        // The child must not inherit the reading end. With a copy of its own, the pipe would stay
        // unbroken after this side closes, and its writes would not fail.
        SetHandleInformation(pipe_end, HANDLE_FLAG_INHERIT, 0);
    } else {
        // A target set by the test, such as a device, must already exist; the test's own file is
        // emptied for each run.
        out = open_inheritable(out_path, GENERIC_WRITE,
                               stdout_target.empty() ? CREATE_ALWAYS : OPEN_EXISTING);
    }
    // With append access each write lands at the current end of the file, so errors interleave
    // with trace lines in the order written. OPEN_ALWAYS keeps what the trace already holds.
    HANDLE err = stderr_into_trace ? open_inheritable(err_path, FILE_APPEND_DATA, OPEN_ALWAYS)
                                   : open_inheritable(err_path, GENERIC_WRITE, CREATE_ALWAYS);
    HANDLE in = open_inheritable(stdin_source.empty() ? "NUL" : stdin_source, GENERIC_READ, OPEN_EXISTING);

    auto child_environment = environment;
    // Added last, so it wins over a STANDIN_TRACE given by the caller.
    child_environment.emplace_back("STANDIN_TRACE", trace_path());
    ScopedEnvironment scoped(child_environment);

    PROCESS_INFORMATION process{};
    BOOL started = FALSE;
    if (wide_command_line.empty()) {
        STARTUPINFOA startup = standard_handles<STARTUPINFOA>(in, out, err);
        // CreateProcess may write into the command line, hence the mutable buffer. With no
        // application name, the program is taken from the quoted first part.
        started = CreateProcessA(nullptr, &command_line[0], nullptr, nullptr, TRUE, 0, nullptr,
                                 working_folder.empty() ? nullptr : working_folder.c_str(),
                                 &startup, &process);
    } else {
        STARTUPINFOW startup = standard_handles<STARTUPINFOW>(in, out, err);
        started = CreateProcessW(nullptr, &wide_command_line[0], nullptr, nullptr, TRUE, 0,
                                 nullptr, nullptr, &startup, &process);
    }
    // The child has its own copies now. If the parent kept the pipe's writing end, ReadFile below
    // would wait forever on a child that wrote too little and exited.
    CloseHandle(in);
    CloseHandle(out);
    CloseHandle(err);
    if (!started) {
        if (pipe_end != nullptr) {
            CloseHandle(pipe_end);
        }
        throw std::runtime_error("cannot start " + command_line);
    }

    ToolRun result;
    if (pipe_end != nullptr) {
        result.out.resize(stdout_pipe_closed_after);
        size_t taken = 0;
        DWORD count = 0;
        // A read may return fewer bytes than asked: for 10 wanted, 4 may come and then 6. The loop
        // ends early when the child closes its end, and the result is cut to what arrived.
        while (taken < result.out.size() &&
               ReadFile(pipe_end, &result.out[taken], static_cast<DWORD>(result.out.size() - taken),
                        &count, nullptr) &&
               count != 0) {
            taken += count;
        }
        result.out.resize(taken);
        // From here on the child's writes to standard output fail, which is the condition such a
        // test is after.
        CloseHandle(pipe_end);
    }
    // The limit is ten minutes. ADD_FAILURE marks the test failed without leaving the function, so
    // the handles are still closed.
    if (WaitForSingleObject(process.hProcess, 600000) != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 1);
        ADD_FAILURE() << "the tool did not finish: " << command_line;
    }
    GetExitCodeProcess(process.hProcess, &result.status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);

    // Output sent to a test's own target is not read back, and piped output is already in the
    // result.
    if (stdout_target.empty() && pipe_end == nullptr) {
        result.out = read_binary_file(out_path);
    }
    // In the shared case err stays empty and the text is found through read_trace().
    if (!stderr_into_trace) {
        result.err = read_binary_file(err_path);
    }
    return result;
}

ToolRun ToolTest::dump(const std::string& mode, const std::string& database,
                       const std::string& variant,
                       const std::vector<std::pair<std::string, std::string>>& environment) {
    std::ofstream(database_path(), std::ios::binary) << database;
    // The variant picks both the library folder and the tool pinned to it, so the tool's check of
    // the library passes.
    return run({mode, standin_dir(variant), database_path()}, environment, variant);
}
