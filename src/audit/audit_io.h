// What every complib-audit command takes from Windows: its arguments from
// the wide command line, its inputs opened by their Unicode names, scratch
// files, the report written whole or not at all, and its line on standard
// error. Names are UTF-8 throughout; "-" names standard input.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// First thing in main, after the DLL search: standard output and standard
// error in binary mode, so that every line ends in CR LF as written.
void set_binary_streams();

// The arguments after the program name, converted from the wide command
// line to UTF-8; false (and the line that says why) for an argument that is
// not valid UTF-16.
bool audit_arguments(std::vector<std::string>& arguments, std::string& problem);

// Writes "complib-audit: <line>" and CR LF to standard error.
void print_audit_error(const std::string& line);

// "usage: complib-audit <syntax>", the syntax of one command or of all.
std::string audit_usage_line(const std::string& syntax);

// The lines for an input that cannot be opened (status 66) and for a report
// that could not be written (status 74); `output` absent is standard output.
std::string cannot_open_message(const std::string& name);
std::string write_failed_message(const std::optional<std::string>& output);

// A seed of the run's own for the hashes of tables keyed by the documents'
// names, so that no document can be made in advance to fill one slot.
std::uint64_t random_seed();

inline const std::string standard_input_argument = "-";
// How messages name standard input.
inline const std::string standard_input_name = "standard input";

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

enum class InputUse { streamed, seekable };

// An input as the command line names it, and as messages name it.
struct Input {
    std::unique_ptr<FileStream> file;
    std::string name;
    bool seekable = false;  // can be read again at any offset
};

// Opens the input for binary reading; null file when it cannot be opened.
// Standard input, a pipe or a device to be seeked in is first copied to a
// scratch file; a file on a disk is read where it is.
Input open_input(const std::string& argument, InputUse use);

// A new file in the TEMP folder, open for reading and writing, removed when
// it is closed, whatever ends the run; null when none can be made.
std::unique_ptr<FileStream> open_scratch_file();

// The report, all or nothing. With an output file, it goes to a temporary
// created new beside it ("<FILE>.complib-audit-<n>.tmp", the first n from 0
// to 15 that no file has) and replaces the file only at commit(); to
// standard output, it goes to a scratch file and is copied out at commit().
// Dropped before its commit, it removes what it wrote and nothing else: the
// output file and every other file stay as they were.
class ReportOutput {
public:
    // Null when the temporary cannot be made (write_failed_message says so).
    static std::unique_ptr<ReportOutput> open(const std::optional<std::string>& output);
    ~ReportOutput();
    ReportOutput(const ReportOutput&) = delete;
    ReportOutput& operator=(const ReportOutput&) = delete;

    // False once a write has failed.
    bool write(std::string_view bytes);
    // Puts the report in place; false when it could not.
    bool commit();

private:
    struct Place;
    explicit ReportOutput(std::unique_ptr<Place> place);
    std::unique_ptr<Place> place_;
};

// Writes a report held whole in one go: open, write, commit.
bool write_whole_report(const std::optional<std::string>& output, std::string_view report);
