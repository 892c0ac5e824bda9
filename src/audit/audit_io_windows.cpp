// rand_s, declared only with this defined before stdlib.h.
#define _CRT_RAND_S
#include "audit/audit_io.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <share.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

#include "audit/audit_status.h"
#include "system/command_line.h"
#include "system/file_identity.h"
#include "system/full_path.h"
#include "system/placed_file.h"
#include "system/unattended.h"

namespace {

// Every number a temporary's name may have: a name that a file has is passed
// by, and the folder's list of files is finite.
constexpr unsigned long every_number = std::numeric_limits<unsigned long>::max();

std::wstring wide(const std::string& utf8) {
    if (utf8.empty()) {
        return std::wstring();
    }
    const int size = static_cast<int>(utf8.size());
    std::wstring text(static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0)),
                      L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, &text[0], static_cast<int>(text.size()));
    return text;
}

// The text in UTF-8; false when it is not valid UTF-16, unless `lenient`
// (for a message), which then has U+FFFD for what is not.
bool to_utf8(const std::wstring& text, std::string& utf8, bool lenient = false) {
    utf8.clear();
    if (text.empty()) {
        return true;
    }
    const int size = static_cast<int>(text.size());
    const DWORD flags = lenient ? 0 : WC_ERR_INVALID_CHARS;
    const int length = WideCharToMultiByte(CP_UTF8, flags, text.data(), size, nullptr, 0, nullptr, nullptr);
    if (length == 0) {
        return false;
    }
    utf8.resize(static_cast<std::size_t>(length));
    WideCharToMultiByte(CP_UTF8, flags, text.data(), size, &utf8[0], length, nullptr, nullptr);
    return true;
}

// The TEMP folder as the system names it (TMP, else TEMP, else the user's
// folder), with its final backslash; empty when the system gives none
// (one longer than 260 characters).
std::wstring temp_folder() {
    // The room needed, terminator included.
    const DWORD size = GetTempPathW(0, nullptr);
    std::wstring folder(size, L'\0');
    const DWORD length = GetTempPathW(size, &folder[0]);
    folder.resize(length < size ? length : 0);
    return folder;
}

// Whether the stream is a file on a disk, which can be read again at any
// offset: a pipe or a device given by its name cannot.
bool on_disk(std::FILE* file) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    return handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_DISK;
}

// Held while a report's temporary is not marked for deletion, so that a
// Ctrl-C that ends the run waits for the temporary to be marked or in place.
SRWLOCK unmarked_temporary = SRWLOCK_INIT;

// Ctrl-C and Ctrl-Break end the run as SIGINT ends it on POSIX, which a
// shell shows as 130 (Wine turns SIGINT into Ctrl-C). The handler runs in a
// thread of its own: the process ends at once, and the system removes the
// temporaries, marked for deletion, as it closes their handles.
BOOL WINAPI stop_on_ctrl_c(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) {
        return FALSE;
    }
    AcquireSRWLockExclusive(&unmarked_temporary);
    TerminateProcess(GetCurrentProcess(), audit_stopped);
    return TRUE;
}

}  // namespace

void start_audit() {
    start_unattended();
    SetConsoleCtrlHandler(stop_on_ctrl_c, TRUE);
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

bool audit_arguments(int, char**, std::vector<std::string>& arguments, std::string& problem) {
    const std::vector<std::wstring> wide_arguments = split_command_line(GetCommandLineW());
    arguments.clear();
    for (std::size_t position = 1; position < wide_arguments.size(); ++position) {
        std::string argument;
        if (!to_utf8(wide_arguments[position], argument)) {
            problem = "argument " + std::to_string(position) + " is not valid Unicode";
            return false;
        }
        arguments.push_back(argument);
    }
    return true;
}

std::uint64_t random_seed() {
    unsigned int high = 0;
    unsigned int low = 0;
    // Should it fail, the seed is one a document could know: slower, not wrong.
    rand_s(&high);
    rand_s(&low);
    return std::uint64_t{high} << 32 | low;
}

std::string temporary_failed_message() {
    const std::wstring folder = temp_folder();
    if (folder.empty()) {
        return "the system gives no TEMP folder: set TMP and TEMP to a folder of at most 260 characters";
    }
    std::string name;
    to_utf8(folder, name, true);
    // Without its final backslash (but for a drive's root, "C:\"), a file
    // there exists.
    const std::wstring bare = folder.size() > 3 ? folder.substr(0, folder.size() - 1) : folder;
    if (GetFileAttributesW(bare.c_str()) == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
            return "the TEMP folder " + name + " does not exist: set TMP and TEMP to a folder that does";
        }
    }
    return "write failed: a temporary file in the TEMP folder " + name;
}

OutputMatch output_match(const std::string& output, const std::string& input) {
    const std::wstring output_path = wide(output);
    if (input != standard_input_argument) {
        return same_file(output_path, wide(input)) ? OutputMatch::input : OutputMatch::apart;
    }
    // FILE_TYPE_UNKNOWN too for a process without standard input.
    const HANDLE standard_input = GetStdHandle(STD_INPUT_HANDLE);
    if (GetFileType(standard_input) != FILE_TYPE_DISK) {
        return OutputMatch::apart;
    }
    switch (match_path(output_path, standard_input)) {
    case FileMatch::same:
        return OutputMatch::input;
    case FileMatch::unknown:
        return OutputMatch::maybe_input;
    case FileMatch::different:
        break;
    }
    return OutputMatch::apart;
}

bool one_output_file(const std::string& first, const std::string& second) {
    return same_file(wide(first), wide(second));
}

std::string current_folder() {
    std::wstring folder;
    std::size_t name_at = 0;
    std::string name;
    return resolve_path(L".", folder, name_at) && to_utf8(folder, name) ? name : std::string();
}

std::unique_ptr<FileStream> open_scratch_file() {
    const std::wstring folder = temp_folder();
    if (folder.empty()) {
        return nullptr;
    }
    const std::wstring prefix = folder + L"complib-audit-" + std::to_wstring(GetCurrentProcessId()) + L"-";
    static unsigned long next = 0;
    std::wstring path;
    const HANDLE handle = create_new_file([&](unsigned long n) { return prefix + std::to_wstring(n) + L".tmp"; },
                                          next, every_number, GENERIC_READ | GENERIC_WRITE | DELETE, 0,
                                          FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, path);
    ++next;
    if (!handle) {
        return nullptr;
    }
    std::FILE* stream = stream_of(handle, "w+b");
    return stream ? std::make_unique<FileStream>(stream, true) : nullptr;
}

Input open_input(const std::string& argument) {
    if (argument == standard_input_argument) {
        return Input{std::make_unique<FileStream>(stdin, false), standard_input_name, on_disk(stdin)};
    }
    // Nobody may write it while it is read: the diff reads some of it twice.
    std::FILE* file = _wfsopen(wide(argument).c_str(), L"rb", _SH_DENYWR);
    if (!file) {
        return Input{nullptr, shown_name(argument)};
    }
    return Input{std::make_unique<FileStream>(file, true), shown_name(argument), on_disk(file)};
}

struct ReportTemporary::State {
    std::unique_ptr<PlacedFile> file;
    std::FILE* stream = nullptr;  // owned by `file`
};

ReportTemporary::ReportTemporary(std::unique_ptr<State> state) : state_(std::move(state)) {}

std::unique_ptr<ReportTemporary> ReportTemporary::create(const std::string& output, bool& name_too_long) {
    auto state = std::make_unique<State>();
    const auto name_of = [&](unsigned long n) { return wide(temporary_name(output, n)); };
    AcquireSRWLockExclusive(&unmarked_temporary);
    state->file = PlacedFile::create(wide(output), name_of, every_number, name_too_long);
    ReleaseSRWLockExclusive(&unmarked_temporary);
    state->stream = state->file ? state->file->stream("wb") : nullptr;
    return state->stream ? std::unique_ptr<ReportTemporary>(new ReportTemporary(std::move(state))) : nullptr;
}

ReportTemporary::~ReportTemporary() = default;

std::FILE* ReportTemporary::file() const {
    return state_->stream;
}

bool ReportTemporary::put_in_place() {
    AcquireSRWLockExclusive(&unmarked_temporary);
    const bool placed = state_->file->place();
    ReleaseSRWLockExclusive(&unmarked_temporary);
    return placed;
}
