/*
 * Runs a program as a child process with its three standard streams redirected, and gathers what
 * it wrote and how it ended into one ToolRun. Each test works in a scratch folder of its own,
 * which SetUp() makes and TearDown() removes; the captured streams and the files a test writes lie
 * there. run_program() opens the streams, builds the argument and environment arrays, spawns the
 * child, drains the pipe if one was asked for, and waits before it reads the captured files. The
 * stream members must be set before a run and stay in force for later runs until changed.
 */
#include "posix_harness.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

extern char** environ;

namespace {

// The mode counts only when `flags` holds O_CREAT. O_CLOEXEC keeps these descriptors out of the
// child, whose standard streams are dup2() copies without that flag.
int open_or_throw(const std::string& path, int flags) {
    const int descriptor = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
    if (descriptor == -1) {
        throw std::runtime_error("cannot open " + path);
    }
    return descriptor;
}

// The environment with `changes` set.
std::vector<std::string> environment_with(const std::vector<std::pair<std::string, std::string>>& changes) {
    std::vector<std::string> variables;
    for (char** variable = environ; *variable; ++variable) {
        const std::string entry = *variable;
        bool replaced = false;
        for (const auto& change : changes) {
            // The "=" is part of the comparison, so a change of TMPDIR drops "TMPDIR=/tmp" but
            // keeps "TMPDIR2=x".
            replaced = replaced || entry.compare(0, change.first.size() + 1, change.first + "=") == 0;
        }
        if (!replaced) {
            variables.push_back(entry);
        }
    }
    for (const auto& [name, value] : changes) {
        variables.push_back(name + "=" + value);
    }
    return variables;
}

// The pointers lead into `strings` itself, which must stay alive and unchanged until the spawn.
// The null at the end is how posix_spawn() finds the end of the array.
std::vector<char*> pointers_to(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& text : strings) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

// A file that cannot be opened reads as an empty string, so a test that expects "" does not prove
// that the file exists.
std::string read_binary_file(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void ToolTest::SetUp() {
    std::random_device random;
    folder_ = (std::filesystem::temp_directory_path() /
               ("complib-test-" + std::to_string(random()) + "-" + std::to_string(random())))
                  .string();
    ASSERT_TRUE(std::filesystem::create_directory(folder_)) << folder_ << " is there already";
}

// The error code overload keeps a failed removal from throwing out of the teardown.
void ToolTest::TearDown() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

std::string ToolTest::write_file(const std::string& name, const std::string& content) {
    const std::string path = folder_ + "/" + name;
    // The stream is a temporary, closed at the end of this statement, so the content is written
    // out before a caller hands the path to a program.
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

ToolRun ToolTest::run_program(const std::string& program, const std::vector<std::string>& arguments,
                              const std::string& working_folder,
                              const std::vector<std::pair<std::string, std::string>>& environment) {
    const std::string out_path = stdout_target.empty() ? folder_ + "/stdout.bin" : stdout_target;
    const std::string err_path = folder_ + "/stderr.bin";
    int pipe_ends[2] = {-1, -1};
    int out = -1;
    if (stdout_pipe_closed_after != 0) {
        if (pipe2(pipe_ends, O_CLOEXEC) != 0) {
            throw std::runtime_error("cannot make a pipe");
        }
        out = pipe_ends[1];
    } else {
        // A target named by the test is neither created nor emptied, so it must exist already.
        out = open_or_throw(out_path, O_WRONLY | (stdout_target.empty() ? O_CREAT | O_TRUNC : 0));
    }
    const int err = open_or_throw(err_path, O_WRONLY | O_CREAT | O_TRUNC);
    const int in = open_or_throw(stdin_source.empty() ? "/dev/null" : stdin_source, O_RDONLY);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err, STDERR_FILENO);
    // The folder is changed in the child only: the test runs on.
    std::vector<std::string> argv{program};
    const std::string start = working_folder.empty() ? program : "/bin/sh";
    if (!working_folder.empty()) {
        // The shell takes the folder as $0 and the program with its arguments as "$@", so none of
        // them is parsed as shell text. exec puts the program in the shell's place: the status
        // waited for is the program's own.
        argv = {"/bin/sh", "-c", "cd \"$0\" && exec \"$@\"", working_folder, program};
    }
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    auto changes = environment;
    changes.emplace_back("STANDIN_TRACE", folder_ + "/trace.txt");
    std::vector<std::string> variables = environment_with(changes);
    std::vector<char*> argv_pointers = pointers_to(argv);
    std::vector<char*> environment_pointers = pointers_to(variables);
    pid_t child = 0;
    const int spawned =
        posix_spawn(&child, start.c_str(), &actions, nullptr, argv_pointers.data(), environment_pointers.data());
    posix_spawn_file_actions_destroy(&actions);
    close(in);
    // With the parent's copy of the pipe's write end still open, the read loop below would never
    // see the end of a short output.
    close(out);
    close(err);
    if (spawned != 0) {
        if (pipe_ends[0] != -1) {
            close(pipe_ends[0]);
        }
        throw std::runtime_error("cannot start " + program);
    }

    ToolRun result;
    if (pipe_ends[0] != -1) {
        result.out.resize(stdout_pipe_closed_after);
        std::size_t taken = 0;
        ssize_t count = 0;
        // One read may give less than was asked for. With a limit of 100 and a child that writes
        // 60 bytes and exits, the reads give 60 in all and then 0, and the result is cut to 60.
        while (taken < result.out.size() &&
               (count = read(pipe_ends[0], &result.out[taken], result.out.size() - taken)) > 0) {
            taken += static_cast<std::size_t>(count);
        }
        result.out.resize(taken);
        // Closed before the wait: a child with more to write then gets SIGPIPE or a write error
        // instead of blocking on a full pipe while the parent waits for it.
        close(pipe_ends[0]);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A run ended by SIGTERM, signal 15, gives 143.
    result.status = WIFEXITED(status) ? static_cast<unsigned long>(WEXITSTATUS(status))
                                      : 128 + static_cast<unsigned long>(WTERMSIG(status));
    if (stdout_target.empty() && pipe_ends[0] == -1) {
        result.out = read_binary_file(out_path);
    }
    result.err = read_binary_file(err_path);
    return result;
}

ToolRun ToolTest::dump(const std::string& mode, const std::string& database, const std::string& variant) {
    std::ofstream(database_path(), std::ios::binary) << database;
    const std::string standins = std::string(COMPLIB_WINDOWS_BUILD) + "/standin/" + variant;
    if (!std::filesystem::exists(standins + "/complib-dump.exe")) {
        // This failure does not end the function, so the run below is still tried.
        ADD_FAILURE() << standins << "/complib-dump.exe is missing: build the windows-x86 preset first";
    }
    return run_program(COMPLIB_WINE_RUN, {standins + "/complib-dump.exe", mode, standins, database_path()});
}
