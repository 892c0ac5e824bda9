// What complib-audit does with the files around it, the real program under
// Wine: an output that is one of the inputs, inputs that never end, the
// temporaries of runs that die, a TEMP folder that is missing, and paths
// past 260 characters.
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "audit_test.h"

namespace {

const std::string changed_report =
    "0 added, 0 removed, 1 changed, 0 renumbered; 1 breaking\r\n"
    "changed \"C2\" / pin \"P4\" / xy_raw: [40, -4] (hr 0) -> [1, 1] (hr 0) [breaking]\r\n";

std::string error_line(const std::string& line) {
    return "complib-audit: " + line + "\r\n";
}

// The wide API throughout, which takes paths of any length.
std::wstring wide(const std::string& utf8) {
    return std::filesystem::u8path(utf8).wstring();
}

// The names in a folder, sorted.
std::vector<std::string> names_in(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW((wide(folder) + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return {"no such folder"};
    }
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") {
            names.push_back(std::filesystem::path(name).u8string());
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}

std::string read_file(const std::string& path) {
    const HANDLE file = CreateFileW(wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                                    nullptr);
    std::string bytes;
    char block[4096];
    DWORD count = 0;
    while (file != INVALID_HANDLE_VALUE && ReadFile(file, block, sizeof block, &count, nullptr) && count != 0) {
        bytes.append(block, count);
    }
    CloseHandle(file);
    return bytes;
}

// Removes a folder of files, whatever the length of its path.
void remove_folder(const std::string& folder) {
    for (const std::string& name : names_in(folder)) {
        DeleteFileW(wide(folder + "\\" + name).c_str());
    }
    RemoveDirectoryW(wide(folder).c_str());
}

class FilesTest : public AuditTest {
protected:
    void SetUp() override {
        AuditTest::SetUp();
        old_path = document("old.json", "cell", "generate cells 3 2\n");
        new_path = document("new.json", "cell", "generate cells 3 2\nGetPinLocation 4 0 1 1\n");
        temp = folder_ + "\\temp";
        std::filesystem::create_directory(temp);
    }

    // The environment of a run whose TEMP folder is `folder`.
    static std::vector<std::pair<std::string, std::string>> temp_at(const std::string& folder) {
        return {{"TMP", folder}, {"TEMP", folder}};
    }

    // Runs complib-audit in the test's folder with its own TEMP folder.
    ToolRun audit_here(const std::vector<std::string>& arguments) {
        return run_program(audit_path(), arguments, folder_, temp_at(temp));
    }

    // Every run that needs a scratch file in TEMP, with TEMP at `folder`,
    // ends with 74 and the line `blamed`.
    void blamed_for_every_temporary(const std::string& folder, const std::string& blamed);

    std::string old_path;
    std::string new_path;
    std::string temp;
};

// The output named as one of the inputs, in any spelling, or the same file
// by another name: refused before anything is read, nothing written.
TEST_F(FilesTest, AnOutputThatIsAnInputIsRefusedAndTheInputKept) {
    const std::string cells = document("cells.json", "cell", "generate cells 2 1\nGetName 2 0 \"C1\"\n");
    const std::string parts = document("parts.json", "parts", "generate parts 2 1 1 1\n");
    const ToolRun made = audit_here({"check", "--format", "json", "--output", "baseline.json", "cells.json"});
    ASSERT_EQ(made.status, 1u) << made.err;
    ASSERT_TRUE(CreateHardLinkA((folder_ + "\\link.json").c_str(), old_path.c_str(), nullptr));
    const struct {
        std::vector<std::string> arguments;
        std::string output;
        std::string input;
    } cases[] = {
        {{"diff", "--output", "old.json", "old.json", "new.json"}, "old.json", "old.json"},
        {{"diff", "--output", ".\\old.json", "old.json", "new.json"}, ".\\old.json", "old.json"},
        {{"diff", "--output", "OLD.JSON", "old.json", "new.json"}, "OLD.JSON", "old.json"},
        {{"diff", "--output", old_path, "old.json", "new.json"}, old_path, "old.json"},
        {{"diff", "--format", "json", "--output", "New.Json", "old.json", "new.json"}, "New.Json", "new.json"},
        {{"diff", "--output", "link.json", "old.json", "new.json"}, "link.json", "old.json"},
        {{"diff", "--output", "new.json", "-", "new.json"}, "new.json", "new.json"},
        {{"diff", "--output", "MISSING.json", "missing.json", "new.json"}, "MISSING.json", "missing.json"},
        {{"check", "--output", "cells.json", "cells.json", "parts.json"}, "cells.json", "cells.json"},
        {{"check", "--output", "temp\\..\\PARTS.json", "cells.json", "parts.json"}, "temp\\..\\PARTS.json",
         "parts.json"},
        {{"check", "--output", "baseline.json", "--baseline", "baseline.json", "cells.json"}, "baseline.json",
         "baseline.json"},
        {{"check", "--baseline", "baseline.json", "--output", "BASELINE.json", "-"}, "BASELINE.json",
         "baseline.json"},
    };
    const std::vector<std::string> files = names_in(folder_);
    for (const auto& refused : cases) {
        SCOPED_TRACE(refused.output);
        const std::string old_bytes = read_binary_file(old_path);
        const std::string new_bytes = read_binary_file(new_path);
        const std::string baseline_bytes = read_binary_file(folder_ + "\\baseline.json");
        stdin_source = cells;
        const ToolRun run = audit_here(refused.arguments);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, error_line("--output " + refused.output + " is an input, " + refused.input +
                                      ": name another file for the report"));
        EXPECT_EQ(run.status, 64u);
        EXPECT_EQ(read_binary_file(old_path), old_bytes);
        EXPECT_EQ(read_binary_file(new_path), new_bytes);
        EXPECT_EQ(read_binary_file(folder_ + "\\baseline.json"), baseline_bytes);
        EXPECT_EQ(names_in(folder_), files);
    }

    // Standard input redirected from the output file is that file too.
    stdin_source = old_path;
    const ToolRun piped = audit_here({"diff", "--output", "link.json", "-", "new.json"});
    EXPECT_EQ(piped.err, error_line("--output link.json is an input, standard input: name another file for the report"));
    EXPECT_EQ(piped.status, 64u);

    // A name like an input's, in another folder, is another file.
    std::filesystem::create_directory(folder_ + "\\reports");
    stdin_source.clear();
    const ToolRun apart = audit_here({"diff", "--output", "reports\\old.json", "old.json", "new.json"});
    EXPECT_EQ(apart.err, "");
    EXPECT_EQ(apart.status, 1u);
    EXPECT_EQ(read_binary_file(folder_ + "\\reports\\old.json"), changed_report);

    // An input that another program holds open without sharing is known
    // by its identity all the same: refused, before it fails to open.
    const HANDLE held = CreateFileW(wide(old_path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const ToolRun while_held = audit_here({"diff", "--output", "link.json", "old.json", "new.json"});
    CloseHandle(held);
    EXPECT_EQ(while_held.err,
              error_line("--output link.json is an input, old.json: name another file for the report"));
    EXPECT_EQ(while_held.status, 64u);
}

// Serves `head`, then `junk` over and over, through a named pipe to the first
// program that opens it, until that program stops reading or `cap` bytes
// have gone.
class EndlessPipe {
public:
    EndlessPipe(const std::string& name, std::string head, char junk, std::size_t cap) : name_(name) {
        pipe_ = CreateNamedPipeA(name.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 65536, 65536, 0,
                                 nullptr);
        thread_ = std::thread([this, head, junk, cap] {
            if (ConnectNamedPipe(pipe_, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED) {
                std::string block = head;
                while (served_ < cap) {
                    block.resize(64 * 1024, junk);
                    DWORD written = 0;
                    if (!WriteFile(pipe_, block.data(), static_cast<DWORD>(block.size()), &written, nullptr)) {
                        break;
                    }
                    served_ += written;
                    block.clear();
                }
            }
            CloseHandle(pipe_);
        });
    }
    ~EndlessPipe() { finish(); }
    EndlessPipe(const EndlessPipe&) = delete;
    EndlessPipe& operator=(const EndlessPipe&) = delete;

    // The bytes the reader took, once it is done with the pipe.
    std::size_t served() {
        finish();
        return served_;
    }

private:
    void finish() {
        if (!thread_.joinable()) {
            return;
        }
        // A program that never opened the pipe leaves the thread waiting.
        const HANDLE client = CreateFileA(name_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (client != INVALID_HANDLE_VALUE) {
            CloseHandle(client);
        }
        thread_.join();
    }

    std::string name_;
    HANDLE pipe_;
    std::atomic<std::size_t> served_{0};
    std::thread thread_;
};

// OLD from a stream is validated as it is copied: junk that never ends ends
// the run at its first bad byte, as the same bytes in a file do, and the
// copy goes with the run.
TEST_F(FilesTest, EndlessJunkAsOldEndsAtItsFirstBadByte) {
    const std::string document = read_binary_file(old_path);
    const std::string head = document.substr(0, document.find('[') + 1);
    const std::size_t cap = 64 * 1024 * 1024;
    for (const auto& [start, junk] : {std::pair(std::string(), '\0'), std::pair(head, 'x')}) {
        SCOPED_TRACE(start.empty() ? "zeros" : "a head, then junk");
        const std::string sample = write_file("junk.json", start + std::string(100000, junk));
        const ToolRun from_file = audit_here({"diff", sample, new_path});
        ASSERT_EQ(from_file.status, 65u);
        const std::string bad_byte = from_file.err.substr(("complib-audit: " + sample + ": ").size());
        const std::string pipe = "\\\\.\\pipe\\complib-audit-junk-" + std::to_string(GetCurrentProcessId());
        for (const bool as_stdin : {true, false}) {
            SCOPED_TRACE(as_stdin ? "standard input" : "a named pipe");
            EndlessPipe endless(pipe, start, junk, cap);
            stdin_source = as_stdin ? pipe : "";
            const ToolRun run = audit_here({"diff", as_stdin ? "-" : pipe, new_path});
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(run.err, "complib-audit: " + (as_stdin ? std::string("standard input") : pipe) + ": " + bad_byte);
            EXPECT_EQ(run.status, 65u);
            EXPECT_LT(endless.served(), 1024u * 1024u);
            EXPECT_EQ(names_in(temp), std::vector<std::string>{});
        }
    }
}

// A device that gives zeros for ever, given as OLD by its name.
TEST_F(FilesTest, ADeviceOfZerosAsOldIsNotJson) {
    for (const bool as_stdin : {true, false}) {
        stdin_source = as_stdin ? "Z:\\dev\\zero" : "";
        const ToolRun run = audit_here({"diff", as_stdin ? "-" : "Z:\\dev\\zero", new_path});
        EXPECT_EQ(run.err, error_line(std::string(as_stdin ? "standard input" : "Z:\\dev\\zero") + ": not JSON at byte 0" + database_advice));
        EXPECT_EQ(run.status, 65u);
        EXPECT_EQ(names_in(temp), std::vector<std::string>{});
    }
}

// Temporaries that runs killed long ago left beside the output never block
// a later run, and are left as they were.
TEST_F(FilesTest, LeftoverTemporariesNeverBlockARun) {
    std::vector<std::string> leftovers;
    for (int n = 0; n < 20; ++n) {
        leftovers.push_back("report.txt.complib-audit-" + std::to_string(n) + ".tmp");
        write_file(leftovers.back(), "a killed run's report " + std::to_string(n));
    }
    leftovers.push_back("report.txt.complib-audit-20.tmp");
    std::filesystem::create_directory(folder_ + "\\" + leftovers.back());
    for (const std::string command : {"diff", "check"}) {
        SCOPED_TRACE(command);
        const ToolRun run = command == "diff" ? audit_here({"diff", "--output", "report.txt", "old.json", "new.json"})
                                              : audit_here({"check", "--output", "report.txt", "old.json"});
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.status, command == "diff" ? 1u : 0u);
        EXPECT_EQ(read_binary_file(folder_ + "\\report.txt").substr(0, 3), command == "diff" ? "0 a" : "0 e");
        for (int n = 0; n < 20; ++n) {
            EXPECT_EQ(read_binary_file(folder_ + "\\" + leftovers[n]), "a killed run's report " + std::to_string(n));
        }
    }
    std::vector<std::string> expected = leftovers;
    for (const char* name : {"library.db", "new.json", "old.json", "report.txt", "stderr.bin", "stdout.bin", "temp",
                             "trace.txt"}) {
        expected.push_back(name);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names_in(folder_), expected);
}

// A report that cannot be put in place (FILE is a folder) takes its
// temporary with it.
TEST_F(FilesTest, AReportThatCannotBePutInPlaceLeavesNoTemporary) {
    std::filesystem::create_directory(folder_ + "\\report");
    const std::vector<std::string> files = names_in(folder_);
    for (const std::string command : {"diff", "check"}) {
        SCOPED_TRACE(command);
        const ToolRun run = command == "diff" ? audit_here({"diff", "--output", "report", "old.json", "new.json"})
                                              : audit_here({"check", "--output", "report", "old.json"});
        EXPECT_EQ(run.err, error_line("write failed: report"));
        EXPECT_EQ(run.status, 74u);
        EXPECT_EQ(names_in(folder_), files);
    }
}

// Starts complib-audit with standard input a pipe that stays open and
// empty: it waits there, with its temporaries made, until it is killed.
class WaitingRun {
public:
    WaitingRun(const std::vector<std::string>& arguments, const std::string& folder, const std::string& temp) {
        SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        HANDLE read_end = nullptr;
        CreatePipe(&read_end, &write_end_, &inherit, 0);
        SetHandleInformation(write_end_, HANDLE_FLAG_INHERIT, 0);
        std::string command_line = "\"" + audit_path() + "\"";
        for (const std::string& argument : arguments) {
            command_line += " \"" + argument + "\"";
        }
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = read_end;
        startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
        startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        SetEnvironmentVariableA("TMP", temp.c_str());
        SetEnvironmentVariableA("TEMP", temp.c_str());
        started_ = CreateProcessA(nullptr, &command_line[0], nullptr, nullptr, TRUE, 0, nullptr, folder.c_str(),
                                  &startup, &process_);
        SetEnvironmentVariableA("TMP", nullptr);
        SetEnvironmentVariableA("TEMP", nullptr);
        CloseHandle(read_end);
    }
    ~WaitingRun() {
        kill();
        if (write_end_) {
            CloseHandle(write_end_);
        }
    }
    WaitingRun(const WaitingRun&) = delete;
    WaitingRun& operator=(const WaitingRun&) = delete;

    bool started() const { return started_; }
    DWORD id() const { return process_.dwProcessId; }

    // Gives the run `bytes` as the whole of its standard input.
    void finish_input(const std::string& bytes) {
        DWORD written = 0;
        WriteFile(write_end_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        CloseHandle(write_end_);
        write_end_ = nullptr;
    }

    // Waits for the run's end (60 s at most); its exit status.
    DWORD status() {
        DWORD code = STILL_ACTIVE;
        if (started_ && WaitForSingleObject(process_.hProcess, 60000) == WAIT_OBJECT_0) {
            GetExitCodeProcess(process_.hProcess, &code);
        }
        return code;
    }

    void kill() {
        if (started_) {
            TerminateProcess(process_.hProcess, 9);
            WaitForSingleObject(process_.hProcess, 60000);
            CloseHandle(process_.hThread);
            CloseHandle(process_.hProcess);
            started_ = false;
        }
    }

private:
    HANDLE write_end_ = nullptr;
    PROCESS_INFORMATION process_{};
    BOOL started_ = FALSE;
};

// Waits until `folder` holds one more name than `before`, for at most 20 s.
bool one_more_name(const std::string& folder, std::size_t before) {
    for (int wait = 0; wait < 400; ++wait) {
        if (names_in(folder).size() > before) {
            return true;
        }
        Sleep(50);
    }
    return false;
}

// A run killed while it writes its report leaves nothing: the system
// deletes the temporary beside --output (the first name no file has), and
// the scratch file in TEMP (named by the process).
TEST_F(FilesTest, ARunKilledWhileItWritesLeavesNoTemporary) {
    write_file("report.txt.complib-audit-0.tmp", "another program's file");
    for (const bool to_file : {true, false}) {
        SCOPED_TRACE(to_file ? "--output" : "standard output");
        const std::string watched = to_file ? folder_ : temp;
        const std::size_t before = names_in(watched).size();
        const std::vector<std::string> files = names_in(folder_);
        {
            WaitingRun run(to_file ? std::vector<std::string>{"check", "--output", "report.txt", "-"}
                                   : std::vector<std::string>{"check", "-"},
                           folder_, temp);
            ASSERT_TRUE(run.started());
            ASSERT_TRUE(one_more_name(watched, before));
            const std::vector<std::string> names = names_in(watched);
            const std::string made = to_file ? "report.txt.complib-audit-1.tmp"
                                             : "complib-audit-" + std::to_string(run.id()) + "-0.tmp";
            EXPECT_NE(std::find(names.begin(), names.end(), made), names.end()) << made;
            run.kill();
        }
        EXPECT_EQ(names_in(folder_), files);
        EXPECT_EQ(names_in(temp), std::vector<std::string>{});
    }
}

// Another program that holds FILE open for a moment (an indexer, a virus
// scanner) without sharing its deletion delays the report, and fails it not.
TEST_F(FilesTest, AnOutputHeldOpenForAMomentTakesTheReportOnceFreed) {
    const std::string report = write_file("report.txt", "the last report");
    const HANDLE held = CreateFileW(wide(report).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const std::size_t before = names_in(folder_).size();
    WaitingRun run({"check", "--output", "report.txt", "-"}, folder_, temp);
    ASSERT_TRUE(run.started());
    // The run has made its temporary and waits for its document.
    EXPECT_TRUE(one_more_name(folder_, before));
    run.finish_input(read_binary_file(old_path));
    Sleep(100);
    EXPECT_EQ(read_binary_file(report), "the last report");
    CloseHandle(held);
    EXPECT_EQ(run.status(), 0u);
    EXPECT_EQ(read_binary_file(report), "0 errors, 0 warnings, 0 suppressed\r\n");
}

// Every part that needs a temporary file in TEMP says that it is TEMP that
// is missing, and where it was looked for.
TEST_F(FilesTest, AMissingTempFolderIsBlamedByName) {
    for (const std::string& missing : {folder_ + "\\no temp", folder_ + "\\no folder\\no temp"}) {
        SCOPED_TRACE(missing);
        const std::string blamed =
            error_line("the TEMP folder " + missing + "\\ does not exist: set TMP and TEMP to a folder that does");
        blamed_for_every_temporary(missing, blamed);
    }
    // A file where the folder should be.
    const std::string file = write_file("temp.txt", "");
    blamed_for_every_temporary(file, error_line("write failed: a temporary file in the TEMP folder " + file + "\\"));
    // A folder longer than the system gives TEMP.
    blamed_for_every_temporary(
        folder_ + "\\" + std::string(240, 't'),
        error_line("the system gives no TEMP folder: set TMP and TEMP to a folder of at most 260 characters"));
}

void FilesTest::blamed_for_every_temporary(const std::string& missing, const std::string& blamed) {
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        bool piped;
    } cases[] = {
        {"a pipe as OLD", {"diff", "-", "new.json"}, true},
        {"the diff's changes", {"diff", "old.json", "new.json"}, false},
        {"the check's report", {"check", "old.json"}, false},
    };
    const std::string pipe = "\\\\.\\pipe\\complib-audit-old-" + std::to_string(GetCurrentProcessId());
    for (const auto& needing : cases) {
        SCOPED_TRACE(needing.name);
        std::optional<EndlessPipe> empty;
        if (needing.piped) {
            empty.emplace(pipe, "", ' ', 0);
        }
        stdin_source = needing.piped ? pipe : "";
        const ToolRun run = run_program(audit_path(), needing.arguments, folder_, temp_at(missing));
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, blamed);
        EXPECT_EQ(run.status, 74u);
    }
}

// Inputs, the output and its temporary, each past 260 characters (TEMP
// cannot be: the system gives it only up to 260).
TEST_F(FilesTest, PathsPastTwoHundredSixtyCharactersWork) {
    const std::string shallow = folder_ + "\\" + std::string(120, 'a');
    const std::string deep = shallow + "\\" + std::string(120, 'b');
    const std::string deep_old = deep + "\\old.json";
    const std::string deep_report = deep + "\\report.txt";
    ASSERT_GT(deep_report.size(), 260u);
    ASSERT_TRUE(CreateDirectoryW(wide(shallow).c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(wide(deep).c_str(), nullptr));
    ASSERT_TRUE(CopyFileW(wide(old_path).c_str(), wide(deep_old).c_str(), TRUE));

    const ToolRun diffed = audit_here({"diff", "--output", deep_report, deep_old, new_path});
    EXPECT_EQ(diffed.err, "");
    EXPECT_EQ(diffed.status, 1u);
    EXPECT_EQ(read_file(deep_report), changed_report);

    const ToolRun checked = audit_here({"check", "--output", deep_report, deep_old});
    EXPECT_EQ(checked.err, "");
    EXPECT_EQ(checked.status, 0u);
    EXPECT_EQ(read_file(deep_report), "0 errors, 0 warnings, 0 suppressed\r\n");

    const std::string relative = std::string(120, 'A') + "\\" + std::string(120, 'b') + "\\OLD.json";
    const ToolRun refused = audit_here({"diff", "--output", relative, deep_old, new_path});
    EXPECT_EQ(refused.err,
              error_line("--output " + relative + " is an input, " + deep_old + ": name another file for the report"));
    EXPECT_EQ(refused.status, 64u);
    EXPECT_EQ(names_in(deep), (std::vector<std::string>{"old.json", "report.txt"}));
    remove_folder(deep);
    remove_folder(shallow);
}

}  // namespace
