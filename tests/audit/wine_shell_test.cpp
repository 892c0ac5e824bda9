// Both builds as a Linux runner runs them, the Windows build under Wine:
// started by a shell, standard input redirected by the shell, and a CI
// cancel as the shell's SIGINT.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "audit_test.h"

extern char** environ;

namespace {

const std::string wine_audit = std::string(COMPLIB_WINDOWS_BUILD) + "/bin/complib-audit.exe";

// A build under test: the command that starts it, and how it ends a text line.
struct Build {
    const char* name;
    std::vector<std::string> command;
    const char* line_end;
};

const Build builds[] = {
    {"native", {COMPLIB_AUDIT}, "\n"},
    {"wine", {COMPLIB_WINE_RUN, wine_audit}, "\r\n"},
};

std::vector<std::string> joined(std::vector<std::string> first, const std::vector<std::string>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// The text with each LF as `line_end`.
std::string with_line_end(const std::string& text, const std::string& line_end) {
    std::string out;
    for (const char c : text) {
        out += c == '\n' ? line_end : std::string(1, c);
    }
    return out;
}

using ShellRunTest = OneChangeTest;

// Standard input that the shell redirected from the --output file is that
// file: refused, and the file kept; Wine cannot identify such a handle
// wholly, so the Windows build refuses an --output that may be it.
TEST_F(ShellRunTest, AnOutputThatIsRedirectedStandardInputIsRefused) {
    ASSERT_EQ(audit({"check", "--format", "json", "--output", folder_ + "/b.json", old_path}).status, 0u);
    std::filesystem::create_hard_link(old_path, folder_ + "/link.json");
    write_file("report.txt", "an earlier report");
    const struct {
        std::vector<std::string> arguments;
        std::string redirected;
        std::string output;  // refused; none: the run writes report.txt
    } cases[] = {
        {{"diff", "--output", "old.json", "-", "new.json"}, "old.json", "old.json"},
        {{"diff", "--output", "link.json", "-", "new.json"}, "old.json", "link.json"},
        {{"check", "--baseline", "-", "--format", "json", "--output", "b.json", "old.json"}, "b.json", "b.json"},
        {{"diff", "--output", "report.txt", "-", "new.json"}, "old.json", ""},
    };
    const std::string changes = audit({"diff", old_path, new_path}).out;
    for (const Build& build : builds) {
        for (const auto& run_case : cases) {
            SCOPED_TRACE(std::string(build.name) + " " + run_case.arguments[0] + " < " + run_case.redirected);
            const std::string kept = read_binary_file(folder_ + "/" + run_case.redirected);
            const ToolRun run = run_program(
                "/bin/sh", joined({"-c", "exec \"$@\" < " + run_case.redirected, "sh"},
                                  joined(build.command, run_case.arguments)),
                folder_);
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(read_binary_file(folder_ + "/" + run_case.redirected), kept);
            if (run_case.output.empty()) {
                EXPECT_EQ(run.err, "");
                EXPECT_EQ(run.status, 1u);
                EXPECT_EQ(read_binary_file(folder_ + "/report.txt"), with_line_end(changes, build.line_end));
                continue;
            }
            const std::string refusal =
                std::string(build.name) == "wine"
                    ? " may be standard input, which the system cannot identify: name another file for the report, "
                      "or give the input by its name"
                    : " is an input, standard input: name another file for the report";
            EXPECT_EQ(run.err, "complib-audit: --output " + run_case.output + refusal + build.line_end);
            EXPECT_EQ(run.status, 64u);
        }
    }
}

// Starts `command` in `folder` with standard input a pipe that stays open
// and empty, standard output and error to files there; its pipe end in `feed`.
pid_t start_waiting(const std::vector<std::string>& command, const std::string& folder, int& feed) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        return -1;
    }
    feed = ends[1];
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, (folder + "/stdout.bin").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0666);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, (folder + "/stderr.bin").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0666);
    std::vector<std::string> argv = joined({"/bin/sh", "-c", "cd \"$0\" && exec \"$@\"", folder}, command);
    std::vector<char*> pointers;
    for (std::string& argument : argv) {
        pointers.push_back(argument.data());
    }
    pointers.push_back(nullptr);
    pid_t child = -1;
    const int spawned = posix_spawn(&child, "/bin/sh", &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(ends[0]);
    return spawned == 0 ? child : -1;
}

// SIGINT (a CI cancel, Ctrl-C in a terminal), SIGTERM or SIGHUP while the
// reports are made: the status says the run was stopped, as a shell shows a
// run that the signal ended (128 and its number: Wine makes SIGINT Ctrl-C,
// which the program ends on with 130, and ends the process on the others),
// every output is as it was and no temporary is left.
TEST_F(ShellRunTest, ASignalStopsTheRunWithOneStatusAndNoTemporary) {
    const struct {
        const char* name;
        std::vector<std::string> arguments;
    } runs[] = {
        {"one report", {"check", "--output", "a.json", "-"}},
        {"two reports",
         {"check", "--format", "json", "--output", "a.json", "--format", "text", "--output", "b.txt", "-"}},
    };
    for (const Build& build : builds) {
        for (const auto& run : runs) {
            for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
                // The native build removing every temporary is its signal handler's own test.
                if (std::string(build.name) == "native" && std::string(run.name) == "two reports") {
                    continue;
                }
                SCOPED_TRACE(std::string(build.name) + ", " + run.name + ", signal " +
                             std::to_string(signal_number));
                write_file("a.json", "an earlier report");
                const std::vector<std::string> before = files_left();
                int feed = -1;
                const pid_t child = start_waiting(joined(build.command, run.arguments), folder_, feed);
                ASSERT_NE(child, -1);
                // Each report's temporary is made before the document is read.
                const std::string last =
                    folder_ + "/" + run.arguments[run.arguments.size() - 2] + ".complib-audit-0.tmp";
                bool made = false;
                for (int wait = 0; wait < 6000 && !made; ++wait) {
                    made = std::filesystem::exists(last);
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
                kill(child, signal_number);
                int status = 0;
                waitpid(child, &status, 0);
                close(feed);
                ASSERT_TRUE(made) << "no temporary was made";
                const int shown = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                EXPECT_EQ(shown, 128 + signal_number);
                EXPECT_EQ(read_binary_file(folder_ + "/stdout.bin"), "");
                EXPECT_EQ(read_binary_file(folder_ + "/stderr.bin"), "");
                EXPECT_EQ(read_binary_file(folder_ + "/a.json"), "an earlier report");
                // Wine's server deletes the files marked so as it closes their
                // handles, which may be a moment after the process is gone.
                for (int wait = 0; wait < 1000 && files_left() != before; ++wait) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
                EXPECT_EQ(files_left(), before);
            }
        }
    }
}

}  // namespace
