// What complib-audit diff ends with when an input or the report fails: the
// status, its one line, and no report at all.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "check_databases.h"

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Runs complib-audit diff as a separate program and checks what it leaves: exit status, standard
// error and standard output, and for --output the report file and its folder. Most tests start
// from old_path and new_path, two documents with one difference, and spoil one input, the output
// or the arguments. The expected statuses are 64 for usage, 65 for a refused document, 66 for an
// input that cannot be opened, 74 for a failed write, and 1 for a finished report with a
// difference. The settings stdin_source, stdout_target and stdout_pipe_closed_after stay in force
// for later runs of a test, so a test changes or clears them between runs.
std::string error_line(const std::string& line) {
    return "complib-audit: " + line + text_end;
}

using DiffStatus = OneChangeTest;

// What a run that ended with 6 (too many records) or 9 (a failed read)
// leaves behind, as either document.
TEST_F(DiffStatus, DocumentsCutShortByRunsThatFailedAreRefused) {
    // The first script asks for 100001 cells, one more than the 100000 that
    // LargeDocumentsDifferOnlyWhereTheyDo compares at the end. The second makes a read fail after
    // some records are out.
    const struct {
        const char* database;
        unsigned status;
    } runs[] = {{"generate cells 100001 0\n", 6}, {"generate cells 3 2\nGetName 3 -1 \"X\"\n", 9}};
    for (const auto& failed : runs) {
        const ToolRun dumped = dump("cell", failed.database);
        // Without the expected failure the dump would be a complete document, and the refusal
        // below would test nothing.
        ASSERT_EQ(dumped.status, failed.status);
        const std::string cut = write_file("cut.json", dumped.out);
        // The cut document stands first as OLD, then as NEW. The message names the cut file in
        // both rounds, so one set of expectations serves.
        for (const auto& [old_document, new_document] : {std::pair(cut, new_path), std::pair(old_path, cut)}) {
            const ToolRun run = audit({"diff", old_document, new_document});
            EXPECT_EQ(run.out, "");
            // What the dump wrote is well formed as far as it goes, so the fault shows only at the
            // end of the file: the offset is the file's size.
            EXPECT_EQ(run.err, error_line(cut + ": document cut short at byte " + std::to_string(dumped.out.size()) +
                                          ": the dump did not complete"));
            EXPECT_EQ(run.status, 65u);
        }
    }
}

TEST_F(DiffStatus, DocumentOfTheOtherModeIsRefused) {
    const std::string parts_path = document("parts.json", "parts", "generate parts 2 1 1 1\n");
    const ToolRun run = audit({"diff", old_path, parts_path});
    EXPECT_EQ(run.out, "");
    // A document begins with {"mode": which fills bytes 0 to 7, so byte 8 is the opening quote of
    // the value "parts".
    EXPECT_EQ(run.err, error_line(parts_path + ": a parts document at byte 8: a cell document is needed"));
    EXPECT_EQ(run.status, 65u);
}

TEST_F(DiffStatus, FileThatIsNotJsonIsRefused) {
    const std::string text = write_file("notes.json", "not a document\r\n");
    const ToolRun run = audit({"diff", text, new_path});
    EXPECT_EQ(run.out, "");
    // Bytes that are not JSON from the very start get database_advice after the offset; the other
    // refusals here do not.
    EXPECT_EQ(run.err, error_line(text + ": not JSON at byte 0" + database_advice));
    EXPECT_EQ(run.status, 65u);
}

TEST_F(DiffStatus, MissingFileCannotBeOpened) {
    // No file is written under this name, so opening it fails; that ends with 66, apart from the
    // 65 of a file that opens but is refused.
    const std::string missing = folder_ + separator + "missing.json";
    for (const auto& [old_document, new_document] : {std::pair(missing, new_path), std::pair(old_path, missing)}) {
        const ToolRun run = audit({"diff", old_document, new_document});
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, error_line(missing + ": cannot be opened"));
        EXPECT_EQ(run.status, 66u);
    }
}

// A member the dump never writes is refused with its key as a JSON string,
// where the key ends; one longer than any member's at its opening quote,
// also where the reader's 64 KiB chunk ends inside it.
TEST_F(DiffStatus, AnUnexpectedMemberIsShownAndPointedAt) {
    const ToolRun dumped = dump("cell", one_change_old);
    const std::string& document = dumped.out;
    const std::size_t key = document.find("\"description\"");
    // The key's position is the base of all the offsets below; npos would turn them into nonsense.
    ASSERT_NE(key, std::string::npos);
    // In the last case the key starts at 65536 - 10 = 65526, so its quote and nine letters end one
    // chunk and the other letters follow in the next.
    const std::size_t chunk = 64 * 1024;
    const struct {
        std::string key;  // as the file holds it
        std::size_t key_at;
        std::string line;
        // A key that is shown is pointed at by its closing quote. In the first case the opening
        // quote is byte 0, the 12 letters are 1 to 12, the space is 13, the two-byte and
        // three-byte characters take 14 to 18, and the closing quote is 19. Offset 0 goes with the
        // keys too long to show.
        std::size_t offset;  // from the key's opening quote
    } cases[] = {
        {"\"beschreibung \xC3\xA4\xE2\x82\xAC\"", key, "unexpected member \"beschreibung \xC3\xA4\xE2\x82\xAC\"", 19},
        {R"("say \"hi\"\t")", key, R"(unexpected member "say \"hi\"\u0009")", 13},
        {"\"" + std::string(65, 'k') + "\"", key, "unexpected member", 0},
        {"\"" + std::string(100000, 'k') + "\"", chunk - 10, "unexpected member", 0},
    };
    for (const auto& member : cases) {
        std::string changed = document;
        // The replacement starts at the old key's own opening quote, so the new key begins at the
        // same position whatever its length.
        changed.replace(key, std::string("\"description\"").size(), member.key);
        // A longer name in the record before moves the key to where the case puts it.
        const std::size_t name = changed.find("\"name\":\"") + 8;
        // The text goes in at the start of the first name's value, and what follows moves by
        // key_at - key bytes. That is 0 for the first three cases. A key_at below key would wrap
        // around, as both are unsigned, so the document's key must lie before byte 65526.
        changed.insert(name, member.key_at - key, 'n');
        const std::string path = write_file("member.json", changed);
        const ToolRun run = audit({"diff", old_path, path});
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, error_line(path + ": " + member.line + " at byte " + std::to_string(member.key_at + member.offset)));
        EXPECT_EQ(run.status, 65u);
    }
}

TEST_F(DiffStatus, ReportThatCannotBeWrittenEndsWithSeventyFour) {
    // This output fails on writing, not on opening, so the message names standard output.
    stdout_target = full_device;
    const ToolRun full = audit({"diff", old_path, new_path});
    EXPECT_EQ(full.err, error_line("write failed: standard output"));
    EXPECT_EQ(full.status, 74u);

    // A report larger than the pipe holds, so that its writes meet the closed end.
    stdout_target.clear();
    const std::string many = document("many.json", "cell", "generate cells 5000 1\n");
    const std::string none = document("none.json", "cell", "");
    // A report that fits in the pipe could be written whole before the reading end closes, and the
    // run would then meet no error.
    stdout_pipe_closed_after = 1;
    const ToolRun closed = audit({"diff", many, none});
    EXPECT_EQ(closed.err, error_line("write failed: standard output"));
    EXPECT_EQ(closed.status, 74u);

    // The next run's standard output is checked again, so the early close has to be off.
    stdout_pipe_closed_after = 0;
    // The folder above the report does not exist, so the report has no place to go. The message
    // names the path as it was given, not standard output.
    const std::string no_folder = folder_ + separator + "no such folder" + separator + "report.txt";
    const ToolRun unplaced = audit({"diff", "--output", no_folder, old_path, new_path});
    EXPECT_EQ(unplaced.out, "");
    EXPECT_EQ(unplaced.err, error_line("write failed: " + no_folder));
    EXPECT_EQ(unplaced.status, 74u);
}

TEST_F(DiffStatus, WrongArgumentsAreUsage) {
    // The cases write the "; " before the usage themselves, so the first two characters of
    // diff_usage are dropped.
    const std::string usage = diff_usage.substr(2);
    // With no command, or an unknown one, every usage is shown; once diff is recognised, its own
    // is enough.
    const std::string& both = every_usage;
    const struct {
        std::vector<std::string> arguments;
        std::string line;
    } cases[] = {
        {{}, both},
        {{"merge", old_path, new_path}, "unknown command merge; " + both},
        {{"diff", old_path}, "diff takes two documents, OLD and NEW; " + usage},
        {{"diff", old_path, new_path, new_path}, "diff takes two documents, OLD and NEW; " + usage},
        {{"diff", "--format", "xml", old_path, new_path}, "unknown format xml (text, json or html); " + usage},
        {{"diff", "--format"}, "--format needs a value; " + usage},
        {{"diff", "--output", "a", "--output", "b", old_path, new_path}, "--output is given twice; " + usage},
        {{"diff", "--colour", old_path, new_path}, "unknown option --colour; " + usage},
        {{"diff", "--help", "--colour"}, "unknown option --colour; " + usage},
        {{"diff", "-", "-"}, "standard input can be only one of the inputs; " + usage},
        {{"diff", "--format", "html", "--cells", "-", "-", new_path}, "standard input can be only one of the inputs; " + usage},
        {{"diff", "--fail-on", "errors", old_path, new_path}, "unknown --fail-on errors (any, breaking or never); " + usage},
        {{"diff", "--fail-on", "any", "--fail-on", "never", old_path, new_path}, "--fail-on is given twice; " + usage},
    };
    // The cases also settle precedence: --help does not hide an unknown option after it, a
    // repeated option is refused instead of the last one winning, and a "-" given to --cells
    // counts as a use of standard input just like a document.
    for (const auto& usage_case : cases) {
        const ToolRun run = audit(usage_case.arguments);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, error_line(with_usage(usage_case.line)));
        EXPECT_EQ(run.status, 64u);
    }
}

TEST_F(DiffStatus, EitherDocumentCanComeFromStandardInput) {
    stdin_source = old_path;
    const ToolRun old_piped = audit({"diff", "-", new_path});
    EXPECT_EQ(old_piped.out, one_change_report);
    EXPECT_EQ(old_piped.err, "");
    // Status 1 is not a failure here: the report is complete and the documents differ.
    EXPECT_EQ(old_piped.status, 1u);

    stdin_source = new_path;
    const ToolRun new_piped = audit({"diff", old_path, "-"});
    EXPECT_EQ(new_piped.out, one_change_report);
    EXPECT_EQ(new_piped.status, 1u);

    // The first 100 bytes of a good document end inside it, so the reader runs out at byte 100.
    // The document has no path of its own, and the message says "standard input" in its place.
    stdin_source = write_file("cut.json", read_binary_file(new_path).substr(0, 100));
    const ToolRun cut = audit({"diff", old_path, "-"});
    EXPECT_EQ(cut.out, "");
    EXPECT_EQ(cut.err, error_line("standard input: document cut short at byte 100: the dump did not complete"));
    EXPECT_EQ(cut.status, 65u);
}

#ifdef _WIN32
// Serves a file's bytes once through a named pipe of its own, from a thread,
// to the first program that opens it by its name.
class PipeServer {
public:
    PipeServer(const std::string& name, const std::string& source) : name_(name) {
        // The pipe is made here and not in the thread, so its name exists once the constructor
        // returns and the program can be started at once. The limit of one instance means the name
        // is free again only after this pipe is closed.
        pipe_ = CreateNamedPipeA(name.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 65536, 65536, 0,
                                 nullptr);
        std::ifstream file(source, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // The thread outlives the constructor, so it takes its own copy of bytes. It also uses
        // this object through its pointer, which is why copying is deleted and the destructor
        // joins.
        thread_ = std::thread([this, bytes] {
            // A program that opens the pipe before this call makes it return zero with
            // ERROR_PIPE_CONNECTED; that is a connection as well.
            if (ConnectNamedPipe(pipe_, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED) {
                DWORD written = 0;
                WriteFile(pipe_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
                // Waits until the reader has taken everything, because closing the server's end
                // discards bytes still in the pipe.
                FlushFileBuffers(pipe_);
            }
            CloseHandle(pipe_);
        });
    }
    ~PipeServer() {
        // A program that never opened the pipe leaves the thread waiting:
        // opening it here lets the thread end.
        const HANDLE client = CreateFileA(name_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (client != INVALID_HANDLE_VALUE) {
            CloseHandle(client);
        }
        // Destroying a std::thread that is still joinable ends the whole process.
        thread_.join();
    }
    PipeServer(const PipeServer&) = delete;
    PipeServer& operator=(const PipeServer&) = delete;
    // Tells whether the pipe was created, not whether it is still open: the thread closes the
    // handle but leaves its value.
    bool serving() const { return pipe_ != INVALID_HANDLE_VALUE; }

private:
    std::string name_;
    HANDLE pipe_;
    std::thread thread_;
};

// Windows pipe names live in a namespace of their own, so the folder is not used; the process id
// keeps test programs that run side by side apart.
std::string pipe_name(const std::string&) {
    return "\\\\.\\pipe\\complib-audit-test-" + std::to_string(GetCurrentProcessId());
}
#else
// Serves a file's bytes once through a FIFO of its own, from a thread, to the
// first program that opens it by its name.
class PipeServer {
public:
    PipeServer(const std::string& name, const std::string& source) : name_(name) {
        // mkfifo fails when the name is taken, so a FIFO left from an earlier server would make
        // serving() false.
        serving_ = mkfifo(name.c_str(), 0600) == 0;
        const std::string bytes = read_binary_file(source);
        // A reader that leaves early must not end the test.
        ::signal(SIGPIPE, SIG_IGN);
        thread_ = std::thread([this, bytes] {
            // Opening a FIFO for writing blocks until some program opens it for reading.
            const int pipe = ::open(name_.c_str(), O_WRONLY);
            if (pipe != -1) {
                for (std::size_t at = 0; at < bytes.size();) {
                    // A write to a pipe may take only part of the bytes, so the loop goes on from
                    // where the last one stopped. With SIGPIPE ignored, a reader that has gone
                    // shows up as -1 and ends the loop.
                    const ssize_t count = write(pipe, bytes.data() + at, bytes.size() - at);
                    if (count <= 0) {
                        break;
                    }
                    at += static_cast<std::size_t>(count);
                }
                // The reader sees the end of the file only when the writing end is closed.
                close(pipe);
            }
        });
    }
    ~PipeServer() {
        // A program that never opened the FIFO leaves the thread waiting:
        // opening it here lets the thread end, its write failing.
        const int reader = ::open(name_.c_str(), O_RDONLY | O_NONBLOCK);
        if (reader != -1) {
            close(reader);
        }
        thread_.join();
        // The test below uses the same name twice, so the FIFO has to go before the next mkfifo.
        unlink(name_.c_str());
    }
    PipeServer(const PipeServer&) = delete;
    PipeServer& operator=(const PipeServer&) = delete;
    bool serving() const { return serving_; }

private:
    std::string name_;
    bool serving_ = false;
    std::thread thread_;
};

std::string pipe_name(const std::string& folder) {
    return folder + "/pipe";
}
#endif

// A pipe given by its name cannot be read again at an offset: OLD is copied
// first, like standard input, and NEW read whole as it comes.
TEST_F(DiffStatus, EitherDocumentCanBeANamedPipe) {
    const std::string pipe = pipe_name(folder_);
    for (const bool pipe_is_old : {true, false}) {
        SCOPED_TRACE(pipe_is_old ? "the pipe as OLD" : "the pipe as NEW");
        // The server lives for one round: its destructor frees the name before the next round
        // takes it.
        PipeServer server(pipe, pipe_is_old ? old_path : new_path);
        // If the pipe could not be made, the run would fail for a reason that has nothing to do
        // with how diff reads.
        ASSERT_TRUE(server.serving());
        const ToolRun run = audit({"diff", pipe_is_old ? pipe : old_path, pipe_is_old ? new_path : pipe});
        EXPECT_EQ(run.out, one_change_report);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.status, 1u);
    }
}

TEST_F(DiffStatus, OutputIsReplacedOnlyBySuccessAndNothingElseIsLeft) {
    const std::string report = folder_ + separator + "report.txt";
    write_file("report.txt", "the last report\r\n");
    // The object is never closed, so the run fails on NEW after the arguments and OLD's name were
    // in order.
    const std::string bad = write_file("bad.json", "{\"mode\":\"cell\"");
    const ToolRun failed = audit({"diff", "--output", report, old_path, bad});
    EXPECT_EQ(failed.status, 65u);
    // A failed run must not empty or shorten the report that was there before.
    EXPECT_EQ(read_binary_file(report), "the last report\r\n");

    const ToolRun done = audit({"diff", "--output", report, old_path, new_path});
    EXPECT_EQ(done.out, "");
    EXPECT_EQ(done.err, "");
    EXPECT_EQ(done.status, 1u);
    EXPECT_EQ(read_binary_file(report), one_change_report);

    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
        left.push_back(entry.path().filename().string());
    }
    // Directory iteration has no set order, so the names are sorted before they are compared.
    std::sort(left.begin(), left.end());
    // The exact list proves that neither the failed run nor the finished one left a temporary. A
    // new file made by the fixture has to be added here.
    EXPECT_EQ(left, (std::vector<std::string>{"bad.json", "library.db", "new.json", "old.json", "report.txt",
                                              "stderr.bin", "stdout.bin", "trace.txt"}));
}

TEST_F(DiffStatus, TemporaryNamesTakenByOtherFilesAreLeftAlone) {
    const std::string report = folder_ + separator + "report.txt";
    // This is the first temporary name the program would use beside report.txt, so the run has to
    // move on to another.
    write_file("report.txt.complib-audit-0.tmp", "another program's file");
    const ToolRun done = audit({"diff", "--output", report, old_path, new_path});
    EXPECT_EQ(done.status, 1u);
    EXPECT_EQ(read_binary_file(report), one_change_report);
    EXPECT_EQ(read_binary_file(report + ".complib-audit-0.tmp"), "another program's file");
}

#ifdef _WIN32
TEST_F(DiffStatus, FileNamesOutsideTheAnsiCodePageWork) {
    const std::string unicode_old = folder_ + "\\\xE6\x97\xA7 \xEF\xBD\x81.json";  // 旧 ａ
    // On Windows a narrow string given to a path is read in the ANSI code page; u8path takes these
    // bytes as the UTF-8 they are.
    std::filesystem::copy_file(old_path, std::filesystem::u8path(unicode_old));
    const ToolRun run = run_program_unicode(audit_path(), {"diff", unicode_old, new_path});
    EXPECT_EQ(run.out, one_change_report);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 1u);

    const std::string unicode_report = folder_ + "\\\xE5\xA0\xB1\xE5\x91\x8A \xEF\xBD\x81.txt";  // 報告 ａ
    const ToolRun written =
        run_program_unicode(audit_path(), {"diff", "--output", unicode_report, old_path, new_path});
    EXPECT_EQ(written.status, 1u);
    std::ifstream report(std::filesystem::u8path(unicode_report), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(report), std::istreambuf_iterator<char>()), one_change_report);
}
#endif

// Two documents of 100000 records with one change deep inside.
TEST_F(AuditTest, LargeDocumentsDifferOnlyWhereTheyDo) {
    const std::string old_path = document("old.json", "cell", "generate cells 100000 1\n");
    // The added line moves pin 73210 to 1, 1 and leaves the rest alike.
    const std::string new_path = document("new.json", "cell", "generate cells 100000 1\nGetPinLocation 73210 0 1 1\n");
    const ToolRun run = audit({"diff", old_path, new_path});
    // Pin n is generated at 10 * n, -n, so pin 73210 was at 732100, -73210. With one pin in each
    // cell, it belongs to cell 73210.
    EXPECT_EQ(run.out,
              text_lines("0 added, 0 removed, 1 changed, 0 renumbered; 1 breaking\n"
                         "changed \"C73210\" / pin \"P73210\" / xy_raw: [732100, -73210] (hr 0) -> [1, 1] (hr 0) "
                         "[breaking]\n"));
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 1u);
}

}  // namespace
