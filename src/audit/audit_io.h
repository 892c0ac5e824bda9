// What every complib-audit command takes from the system: its arguments,
// its inputs opened by their names, scratch files, the report written whole
// or not at all, and its line on standard error. One file layer a platform
// (audit_io_windows.cpp, audit_io_posix.cpp); this file's portable part is
// audit_io.cpp. Names are UTF-8 on Windows and bytes on POSIX, shown as given
// but for bytes that are not UTF-8; "-" names standard input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "document/reader.h"

// First thing in main. On Windows: no message box waits for a caller, the
// DLL search is kept to System32, and the standard streams are in binary
// mode, so that every line ends as written. On POSIX: a closed pipe, and a
// file grown past the file-size limit, fail the write that meets them
// instead of ending the run.
void start_audit();

// The arguments after the program name: on Windows from the wide command
// line, converted to UTF-8, false (and the line that says why) for one that
// is not valid UTF-16; on POSIX argv's bytes as they are.
bool audit_arguments(int argc, char** argv, std::vector<std::string>& arguments, std::string& problem);

// Writes "complib-audit: <line>" and the text line end to standard error.
void print_audit_error(const std::string& line);

// A name as messages and reports show it: as given, but for each byte that
// is not part of a UTF-8 character, shown as \xHH, and each format
// character, as \uHHHH.
std::string shown_name(const std::string& name);

// "usage: complib-audit <syntax>", the syntax of one command or of all.
std::string audit_usage_line(const std::string& syntax);

// The lines for an input that cannot be opened (status 66) and for a report
// that could not be written (status 74); `output` absent is standard output.
std::string cannot_open_message(const std::string& name);
std::string write_failed_message(const std::optional<std::string>& output);
// The line for an --output whose temporary's name is too long (status 74).
std::string temporary_name_too_long_message(const std::string& output);
// The line for a scratch file in the TEMP folder that could not be made or
// written (status 74): it names the folder, and says so when it is missing.
std::string temporary_failed_message();

// Raised for a scratch file that could not be written; what() is
// temporary_failed_message().
class TemporaryFailed : public std::runtime_error {
public:
    TemporaryFailed();
};

// A seed of the run's own for the hashes of tables keyed by the documents'
// names, so that no document can be made in advance to fill one slot.
std::uint64_t random_seed();

inline const std::string standard_input_argument = "-";
// How messages name standard input.
inline const std::string standard_input_name = "standard input";

// Why the reports may not go to `outputs` (absent: standard output), in one
// line: one is one of the inputs ("-" is standard input), or may be (the
// system cannot identify standard input), or two name one file, or one
// names another's temporary. Empty when they may.
std::string output_refusal(const std::vector<std::optional<std::string>>& outputs,
                           const std::vector<std::string>& inputs);

// How the file `output` names stands to `input` (standard input for "-"):
// by name (on Windows, the absolute paths equal but for case) or by identity
// (a hard link; on POSIX, the device and the inode).
enum class OutputMatch { apart, input, maybe_input };
OutputMatch output_match(const std::string& output, const std::string& input);

// The current folder's absolute name (UTF-8 on Windows), with no final
// separator but a root's; empty when the system cannot tell it.
std::string current_folder();

// Whether two outputs name one file: by identity where both exist, else by
// their absolute names (on POSIX, the folder's resolved path and the name).
bool one_output_file(const std::string& first, const std::string& second);

// The name of the report's temporary number `n` beside `output`.
std::string temporary_name(const std::string& output, unsigned long n);

// A file open for binary reading, or for reading and writing, closed once
// (standard input is never closed).
class FileStream {
public:
    FileStream(std::FILE* file, bool close) : file_(file), close_(close) {}
    ~FileStream();
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;
    std::FILE* get() const { return file_; }

private:
    std::FILE* file_;
    bool close_;
};

// An input as the command line names it, and as messages name it.
struct Input {
    std::unique_ptr<FileStream> file;
    std::string name;  // shown_name() of the argument
    bool seekable = false;  // a file on a disk, which can be read again at any offset
};

// Opens the input for binary reading, with writes denied where the system
// can (Windows); null file when it cannot be opened or is a folder.
Input open_input(const std::string& argument);

// A new file in the TEMP folder (on POSIX, TMPDIR, else /tmp), open for
// reading and writing, removed when it is closed, whatever ends the run (on
// POSIX it has no name once made); null when none can be made.
std::unique_ptr<FileStream> open_scratch_file();

// The most of a stream that StreamCopy keeps.
inline constexpr std::uint64_t stream_copy_limit = std::uint64_t{4} << 30;

// What a reader reads of a stream that cannot be read again (standard
// input, a pipe, a device), copied to a scratch file as it is read, so that
// the reader stops the copy at the stream's first bad byte.
class StreamCopy : public ReadCopy {
public:
    // Null when the scratch file cannot be made.
    static std::unique_ptr<StreamCopy> open(const std::string& name, std::uint64_t limit = stream_copy_limit);

    // Raises DocumentError for bytes past the limit, TemporaryFailed when
    // the scratch file does not take them.
    void take(const char* bytes, std::size_t size) override;
    // The copy, to be read at the offsets of the stream.
    std::FILE* file() const { return scratch_->get(); }

private:
    StreamCopy(std::unique_ptr<FileStream> scratch, const std::string& name, std::uint64_t limit);
    std::unique_ptr<FileStream> scratch_;
    std::string name_;
    std::uint64_t limit_;
    std::uint64_t copied_ = 0;
};

// The report, all or nothing. With an output file, it goes to a temporary
// created new beside it ("<FILE>.complib-audit-<n>.tmp", n the first number
// from 0 that no file has), which replaces the file only at commit(), and
// which is removed if the run ends before: by Windows whatever ends it, on
// POSIX by the run on its way out or on SIGINT, SIGTERM or SIGHUP. To
// standard output, it goes to a scratch file and is copied out at commit().
// Dropped before its commit, it removes what it wrote and nothing else: the
// output file and every other file stay as they were.
class ReportOutput {
public:
    static std::unique_ptr<ReportOutput> open(const std::optional<std::string>& output);
    ~ReportOutput();
    ReportOutput(const ReportOutput&) = delete;
    ReportOutput& operator=(const ReportOutput&) = delete;

    // False once making the temporary or a write has failed.
    bool good() const;
    bool write(std::string_view bytes);
    // Puts the report in place; false when it could not.
    bool commit();
    // After a failure, the line that says what failed: the output, or the
    // TEMP folder of standard output's scratch file.
    std::string failure() const;

private:
    struct Place;
    explicit ReportOutput(std::unique_ptr<Place> place);
    std::unique_ptr<Place> place_;
};

// The report's temporary beside the output file, made by the platform's file
// layer for ReportOutput.
class ReportTemporary {
public:
    // Null when it cannot be made; `name_too_long` then says whether the
    // file system refused the temporary's name for its length.
    static std::unique_ptr<ReportTemporary> create(const std::string& output, bool& name_too_long);
    // Removes the file unless it was put in place.
    ~ReportTemporary();
    ReportTemporary(const ReportTemporary&) = delete;
    ReportTemporary& operator=(const ReportTemporary&) = delete;

    std::FILE* file() const;
    // Flushed, written through and renamed over the output; false when not.
    bool put_in_place();

private:
    struct State;
    explicit ReportTemporary(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};
