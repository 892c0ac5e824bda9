#include "harness.h"

#include <windows.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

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
std::string quote_argument(const std::string& argument) {
    std::string quoted = "\"";
    size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            quoted.append(backslashes * 2 + 1, '\\');
        } else {
            quoted.append(backslashes, '\\');
        }
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, '\\');
    quoted += '"';
    return quoted;
}

HANDLE open_inheritable(const std::string& path, DWORD access, DWORD disposition) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE handle = CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        throw std::runtime_error("cannot open " + path);
    }
    return handle;
}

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

std::string tool_path(const std::string& variant) {
    return standin_dir(variant) + "\\complib-dump.exe";
}

std::string read_binary_file(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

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
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

std::string ToolTest::write_file(const std::string& name, const std::string& content) {
    const std::string path = folder_ + "\\" + name;
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

std::string ToolTest::read_trace() const {
    return read_binary_file(trace_path());
}

ToolRun ToolTest::run(const std::vector<std::string>& arguments,
                      const std::vector<std::pair<std::string, std::string>>& environment,
                      const std::string& tool_variant) {
    const std::string out_path = stdout_target.empty() ? folder_ + "\\stdout.bin" : stdout_target;
    const std::string err_path = stderr_into_trace ? trace_path() : folder_ + "\\stderr.bin";

    std::string command_line = quote_argument(tool_path(tool_variant));
    for (const std::string& argument : arguments) {
        command_line += ' ';
        command_line += quote_argument(argument);
    }

    HANDLE out = open_inheritable(out_path, GENERIC_WRITE,
                                  stdout_target.empty() ? CREATE_ALWAYS : OPEN_EXISTING);
    HANDLE err = stderr_into_trace ? open_inheritable(err_path, FILE_APPEND_DATA, OPEN_ALWAYS)
                                   : open_inheritable(err_path, GENERIC_WRITE, CREATE_ALWAYS);
    HANDLE in = open_inheritable("NUL", GENERIC_READ, OPEN_EXISTING);

    auto child_environment = environment;
    child_environment.emplace_back("STANDIN_TRACE", trace_path());
    ScopedEnvironment scoped(child_environment);

    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessA(nullptr, &command_line[0], nullptr, nullptr, TRUE, 0,
                                        nullptr, nullptr, &startup, &process);
    CloseHandle(in);
    CloseHandle(out);
    CloseHandle(err);
    if (!started) {
        throw std::runtime_error("cannot start " + command_line);
    }

    ToolRun result;
    if (WaitForSingleObject(process.hProcess, 600000) != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 1);
        ADD_FAILURE() << "the tool did not finish: " << command_line;
    }
    GetExitCodeProcess(process.hProcess, &result.status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);

    if (stdout_target.empty()) {
        result.out = read_binary_file(out_path);
    }
    if (!stderr_into_trace) {
        result.err = read_binary_file(err_path);
    }
    return result;
}

ToolRun ToolTest::dump(const std::string& mode, const std::string& database,
                       const std::string& variant,
                       const std::vector<std::pair<std::string, std::string>>& environment) {
    std::ofstream(database_path(), std::ios::binary) << database;
    return run({mode, standin_dir(variant), database_path()}, environment, variant);
}
