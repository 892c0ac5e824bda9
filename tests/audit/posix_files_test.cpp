// The native build's file layer, where POSIX differs from Windows: names are
// bytes, a file is known by its device and inode, the report's temporary is
// renamed into place with the umask's mode, and a signal ends a run.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "audit_test.h"

extern char** environ;

namespace {

// A name as a JSON report's string holds it: each backslash doubled.
std::string json_shown(const std::string& shown) {
    std::string json;
    for (const char c : shown) {
        json += c == '\\' ? std::string("\\\\") : std::string(1, c);
    }
    return json;
}

// The names in a folder, sorted.
std::vector<std::string> names_in(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

using PosixFiles = OneChangeTest;

// Names reach the system as the bytes given; messages and reports show
// them so, but for bytes that are not UTF-8.
TEST_F(PosixFiles, NamesAreBytesShownEscapedWhereTheyAreNotUtf8) {
    const struct {
        std::string name;  // as the file system holds it
        std::string shown;
    } cases[] = {
        {"\xE6\x97\xA7 \xEF\xBD\x81.json", "\xE6\x97\xA7 \xEF\xBD\x81.json"},  // 旧 ａ
        {"latin-\xE9.json", "latin-\\xE9.json"},
        {"cut-\xE6\x97.json", "cut-\\xE6\\x97.json"},
        {"overlong-\xC0\xAF.json", "overlong-\\xC0\\xAF.json"},
        {"surrogate-\xED\xA0\x80.json", "surrogate-\\xED\\xA0\\x80.json"},
        {"past-\xF4\x90\x80\x80.json", "past-\\xF4\\x90\\x80\\x80.json"},
        {"overlong-\xF0\x8F\xBF\xBF.json", "overlong-\\xF0\\x8F\\xBF\\xBF.json"},
        // The first and the last characters of their ranges, around those refused.
        {"\xC2\x80 \xE0\xA0\x80 \xED\x9F\xBF \xEE\x80\x80.json", "\xC2\x80 \xE0\xA0\x80 \xED\x9F\xBF \xEE\x80\x80.json"},
        {"\xF0\x90\x80\x80 \xF1\x80\x80\x80 \xF4\x8F\xBF\xBF.json", "\xF0\x90\x80\x80 \xF1\x80\x80\x80 \xF4\x8F\xBF\xBF.json"},
        {"lead-\xC1\xBF-\xF5\x80-\xFF.json", "lead-\\xC1\\xBF-\\xF5\\x80-\\xFF.json"},
        {"continued-\xE6\x97\x41.json", "continued-\\xE6\\x97A.json"},
    };
    const std::string pinless = document("pinless.json", "cell", "generate cells 1 0\n");
    for (const auto& named : cases) {
        SCOPED_TRACE(named.shown);
        std::filesystem::copy_file(old_path, folder_ + "/" + named.name);
        const ToolRun run = audit({"diff", folder_ + "/" + named.name, new_path});
        EXPECT_EQ(run.out, one_change_report);
        EXPECT_EQ(run.status, 1u);

        const ToolRun missing = audit({"diff", folder_ + "/missing-" + named.name, new_path});
        EXPECT_EQ(missing.err, "complib-audit: " + folder_ + "/missing-" + named.shown + ": cannot be opened\n");
        EXPECT_EQ(missing.status, 66u);

        std::filesystem::copy_file(pinless, folder_ + "/check-" + named.name);
        const ToolRun checked =
            run_program(audit_path(), {"check", "--format", "json", "check-" + named.name}, folder_);
        EXPECT_EQ(json_strings_of(checked.out, "file"), std::vector<std::string>{json_shown("check-" + named.shown)})
            << checked.out;
        const ToolRun located =
            run_program(audit_path(), {"check", "--format", "codequality", "check-" + named.name}, folder_);
        EXPECT_EQ(json_strings_of(located.out, "path"), std::vector<std::string>{json_shown("check-" + named.shown)})
            << located.out;

        const std::string report = folder_ + "/report-" + named.name;
        const ToolRun written = audit({"diff", "--output", report, old_path, new_path});
        EXPECT_EQ(written.status, 1u);
        EXPECT_EQ(read_binary_file(report), one_change_report);
        const ToolRun refused = audit({"diff", "--output", report, report, new_path});
        EXPECT_EQ(refused.err, "complib-audit: --output " + folder_ + "/report-" + named.shown + " is an input, " +
                                   folder_ + "/report-" + named.shown + ": name another file for the report\n");
        EXPECT_EQ(refused.status, 64u);
    }
}

// Another name of an input, found by the file's identity, whatever the
// name: a hard link, a symbolic link, a path through a link to the folder,
// standard input.
TEST_F(PosixFiles, AnOutputThatIsAnInputUnderAnotherNameIsRefused) {
    ASSERT_EQ(link(old_path.c_str(), (folder_ + "/hard.json").c_str()), 0);
    ASSERT_EQ(symlink(old_path.c_str(), (folder_ + "/soft.json").c_str()), 0);
    ASSERT_EQ(symlink(folder_.c_str(), (folder_ + "/here").c_str()), 0);
    const std::string before = read_binary_file(old_path);
    for (const std::string& output : {folder_ + "/hard.json", folder_ + "/soft.json", folder_ + "/here/old.json",
                                      folder_ + "/./old.json"}) {
        const ToolRun run = audit({"diff", "--output", output, old_path, new_path});
        EXPECT_EQ(run.err, "complib-audit: --output " + output + " is an input, " + old_path +
                               ": name another file for the report\n");
        EXPECT_EQ(run.status, 64u);
    }
    stdin_source = old_path;
    const ToolRun piped = audit({"check", "--output", folder_ + "/hard.json", "-"});
    EXPECT_EQ(piped.err, "complib-audit: --output " + folder_ +
                             "/hard.json is an input, standard input: name another file for the report\n");
    EXPECT_EQ(piped.status, 64u);
    EXPECT_EQ(read_binary_file(old_path), before);

    // A copy is another file.
    std::filesystem::copy_file(old_path, folder_ + "/copy.json");
    EXPECT_EQ(audit({"diff", "--output", folder_ + "/copy.json", old_path, new_path}).status, 1u);
    EXPECT_EQ(read_binary_file(folder_ + "/copy.json"), one_change_report);
}

// The report is a new file of the umask's mode, renamed over the old one.
TEST_F(PosixFiles, TheReportTakesTheUmasksMode) {
    const std::string report = folder_ + "/report.txt";
    write_file("report.txt", "the last report\n");
    ASSERT_EQ(chmod(report.c_str(), 0600), 0);
    for (const mode_t mask : {mode_t{022}, mode_t{077}, mode_t{002}}) {
        const mode_t was = umask(mask);
        const ToolRun run = audit({"diff", "--output", report, old_path, new_path});
        umask(was);
        EXPECT_EQ(run.status, 1u);
        struct stat status {};
        ASSERT_EQ(stat(report.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0666 & ~mask) << std::oct << mask;
        EXPECT_EQ(read_binary_file(report), one_change_report);
    }
}

// A rename would replace the FIFO (or a device) itself; a folder it cannot
// replace. Either is refused before a temporary is made.
TEST_F(PosixFiles, AnOutputThatIsNoRegularFileIsNotReplaced) {
    const std::string fifo = folder_ + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = folder_ + "/folder";
    std::filesystem::create_directory(folder);
    const std::vector<std::string> before = names_in(folder_);
    for (const auto& [output, is_kind] : {std::pair(fifo, +[](mode_t mode) { return S_ISFIFO(mode); }),
                                          std::pair(folder, +[](mode_t mode) { return S_ISDIR(mode); })}) {
        for (const std::string command : {"diff", "check"}) {
            SCOPED_TRACE(output + " " + command);
            const ToolRun run = command == "diff" ? audit({"diff", "--output", output, old_path, new_path})
                                                  : audit({"check", "--output", output, old_path});
            EXPECT_EQ(run.err, "complib-audit: write failed: " + output + "\n");
            EXPECT_EQ(run.status, 74u);
            struct stat status {};
            ASSERT_EQ(lstat(output.c_str(), &status), 0);
            EXPECT_TRUE(is_kind(status.st_mode));
            EXPECT_EQ(names_in(folder_), before);
        }
    }

    // A folder opens, but is no document.
    const ToolRun folder_input = audit({"diff", folder, new_path});
    EXPECT_EQ(folder_input.err, "complib-audit: " + folder + ": cannot be opened\n");
    EXPECT_EQ(folder_input.status, 66u);
}

// Names that other files, or runs killed long ago, hold beside the output
// never block a run, and are left as they were.
TEST_F(PosixFiles, TemporaryNamesTakenByOtherFilesAreSkipped) {
    const std::string report = folder_ + "/report.txt";
    for (int n = 0; n < 20; ++n) {
        write_file("report.txt.complib-audit-" + std::to_string(n) + ".tmp", std::to_string(n));
    }
    std::filesystem::create_directory(report + ".complib-audit-20.tmp");
    ASSERT_EQ(symlink("nowhere", (report + ".complib-audit-21.tmp").c_str()), 0);
    const std::vector<std::string> before = names_in(folder_);
    EXPECT_EQ(audit({"diff", "--output", report, old_path, new_path}).status, 1u);
    EXPECT_EQ(read_binary_file(report), one_change_report);
    for (int n = 0; n < 20; ++n) {
        EXPECT_EQ(read_binary_file(report + ".complib-audit-" + std::to_string(n) + ".tmp"), std::to_string(n));
    }
    std::vector<std::string> expected = before;
    expected.push_back("report.txt");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names_in(folder_), expected);
    EXPECT_FALSE(std::filesystem::exists(folder_ + "/nowhere"));
}

TEST_F(PosixFiles, AMissingTempFolderIsNamed) {
    const std::string missing = folder_ + "/no-such-folder";
    const struct {
        std::vector<std::string> arguments;
    } runs[] = {{{"diff", old_path, new_path}}, {{"check", old_path}}};
    for (const auto& run_case : runs) {
        const ToolRun run = run_program(audit_path(), run_case.arguments, "", {{"TMPDIR", missing}});
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "complib-audit: the TEMP folder " + missing +
                               "/ does not exist: set TMPDIR to a folder that does\n");
        EXPECT_EQ(run.status, 74u);
    }
    // A file where the folder should be is no folder either.
    const std::string file = write_file("file", "");
    const ToolRun blocked = run_program(audit_path(), {"diff", old_path, new_path}, "", {{"TMPDIR", file}});
    EXPECT_EQ(blocked.err,
              "complib-audit: the TEMP folder " + file + "/ does not exist: set TMPDIR to a folder that does\n");
    EXPECT_EQ(blocked.status, 74u);
    // Standard output's scratch file has no name once made: none is left.
    const std::string temp = folder_ + "/temp";
    std::filesystem::create_directory(temp);
    EXPECT_EQ(run_program(audit_path(), {"diff", old_path, new_path}, "", {{"TMPDIR", temp}}).out, one_change_report);
    EXPECT_EQ(names_in(temp), std::vector<std::string>{});
}

// A file whose read fails (the process's own memory, read from its unmapped
// start) is named with the offset, as an approvals file that cannot be taken.
TEST_F(PosixFiles, ApprovalsThatCannotBeReadAreAUsageError) {
    const ToolRun run = audit({"check", "--approvals", "/proc/self/mem", old_path});
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "complib-audit: /proc/self/mem: read failed at byte 0\n");
    EXPECT_EQ(run.status, 64u);
}

// Starts complib-audit with `arguments`, the signals `ignored` ignored from
// its start (as nohup does), and sends it `signal_number` once every one of
// `temporaries` is there; its wait status, or -1 when they were never all
// seen.
int signalled_run(std::vector<std::string> arguments, const std::vector<std::string>& temporaries, int signal_number,
                  const std::vector<int>& ignored) {
    const std::string program = audit_path();
    arguments.insert(arguments.begin(), program);
    std::vector<char*> pointers;
    for (std::string& argument : arguments) {
        pointers.push_back(argument.data());
    }
    pointers.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigfillset(&defaults);
    for (const int kept : ignored) {
        sigdelset(&defaults, kept);
    }
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    std::vector<void (*)(int)> were;
    for (const int kept : ignored) {
        were.push_back(::signal(kept, SIG_IGN));
    }
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program.c_str(), nullptr, &attributes, pointers.data(), environ);
    for (std::size_t at = 0; at < ignored.size(); ++at) {
        ::signal(ignored[at], were[at]);
    }
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) {
        return -1;
    }
    const auto all_there = [&] {
        return std::all_of(temporaries.begin(), temporaries.end(),
                           [](const std::string& temporary) { return std::filesystem::exists(temporary); });
    };
    bool seen = false;
    for (int wait = 0; wait < 2000 && !seen; ++wait) {
        seen = all_there();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    kill(child, signal_number);
    int status = 0;
    waitpid(child, &status, 0);
    return seen ? status : -1;
}

// A check of `document` to `report`, as signalled_run() runs it; it holds
// its temporary from its start to its end.
int signalled_check(const std::string& document, const std::string& report, int signal_number,
                    const std::vector<int>& ignored) {
    return signalled_run({"check", "--output", report, document}, {report + ".complib-audit-0.tmp"}, signal_number,
                         ignored);
}

// A run ended by a signal while its report is being made: the output as it
// was, and no temporary left. A signal ignored from the start stays so.
TEST_F(PosixFiles, ASignalLeavesTheOutputAsItWasAndNoTemporary) {
    const std::string large = document("large.json", "cell", "generate cells 100000 4\n");
    const std::string report = folder_ + "/report.txt";
    const std::string temporary = report + ".complib-audit-0.tmp";
    const std::string whole = audit({"check", large}).out;
    for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal_number);
        write_file("report.txt", "the last report\n");
        const int status = signalled_check(large, report, signal_number, {});
        ASSERT_NE(status, -1) << "the check ended before its temporary was seen";
        ASSERT_TRUE(WIFSIGNALED(status)) << "the check ended before the signal";
        EXPECT_EQ(WTERMSIG(status), signal_number);
        EXPECT_EQ(read_binary_file(report), "the last report\n");
        EXPECT_FALSE(std::filesystem::exists(temporary));

        const int ignored = signalled_check(large, report, signal_number, {signal_number});
        ASSERT_NE(ignored, -1) << "the check ended before its temporary was seen";
        EXPECT_TRUE(WIFEXITED(ignored) && WEXITSTATUS(ignored) == 0) << ignored;
        EXPECT_EQ(read_binary_file(report), whole);
        EXPECT_FALSE(std::filesystem::exists(temporary));
    }
}

// Every report's temporary goes, however many there are: here a check of
// three reports that waits on a FIFO nobody writes, so that the signal
// comes while it reads.
TEST_F(PosixFiles, ASignalRemovesTheTemporaryOfEveryReport) {
    const std::string fifo = folder_ + "/cells.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Held open for writing, the FIFO opens at once for the check, which then waits for its bytes.
    const int writer = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_NE(writer, -1);
    const std::vector<std::string> reports = {folder_ + "/a.json", folder_ + "/b.sarif", folder_ + "/c.html"};
    std::vector<std::string> temporaries;
    for (const std::string& report : reports) {
        temporaries.push_back(report + ".complib-audit-0.tmp");
    }
    write_file("a.json", "the last report\n");
    const std::vector<std::string> before = names_in(folder_);
    for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal_number);
        const int status = signalled_run({"check", "--format", "json", "--output", reports[0], "--format", "sarif",
                                          "--output", reports[1], "--format", "html", "--output", reports[2], fifo},
                                         temporaries, signal_number, {});
        ASSERT_NE(status, -1) << "the check ended before its temporaries were seen";
        ASSERT_TRUE(WIFSIGNALED(status)) << "the check ended before the signal";
        EXPECT_EQ(WTERMSIG(status), signal_number);
        EXPECT_EQ(names_in(folder_), before);
        EXPECT_EQ(read_binary_file(reports[0]), "the last report\n");
    }
    close(writer);
}

// A file-size limit (ulimit -f) fails the write that passes it, as a full
// disk does: 74 and the line that names the report, which is not written,
// and no temporary left.
TEST_F(PosixFiles, AFileSizeLimitIsAFailedReport) {
    // Past the page's style alone, and far past the diff's spooled change.
    constexpr rlim_t limit = 4096;
    const std::string report = folder_ + "/report";
    const struct {
        std::vector<std::string> arguments;
        std::string failed;  // the report the line names
    } runs[] = {
        {{"diff", "--format", "html", "--output", report + ".html", old_path, new_path}, report + ".html"},
        {{"check", "--format", "html", "--output", report + ".html", old_path}, report + ".html"},
        {{"check", "--format", "json", "--output", report + ".json", "--format", "html", "--output", report + ".html",
          old_path},
         report + ".html"},
    };
    const std::vector<std::string> before = names_in(folder_);
    for (const auto& run_case : runs) {
        SCOPED_TRACE(run_case.arguments.front() + " " + run_case.failed);
        struct rlimit was {};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &was), 0);
        struct rlimit limited = was;
        limited.rlim_cur = limit;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
        const ToolRun run = audit(run_case.arguments);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &was), 0);
        EXPECT_EQ(run.err, "complib-audit: write failed: " + run_case.failed + "\n");
        EXPECT_EQ(run.status, 74u);
        EXPECT_EQ(names_in(folder_), before);
    }
}

}  // namespace
