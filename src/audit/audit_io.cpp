// rand_s, declared only with this defined before stdlib.h.
#define _CRT_RAND_S
#include "audit/audit_io.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <share.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "system/command_line.h"

namespace {

constexpr int temporary_names = 16;
constexpr int place_attempts = 20;
constexpr DWORD place_retry_milliseconds = 25;
// Consoles of Windows 7 and 8 refuse larger writes.
constexpr std::size_t copy_block = 32 * 1024;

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

bool to_utf8(const std::wstring& text, std::string& utf8) {
    utf8.clear();
    if (text.empty()) {
        return true;
    }
    const int size = static_cast<int>(text.size());
    const int length = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), size, nullptr, 0,
                                           nullptr, nullptr);
    if (length == 0) {
        return false;
    }
    utf8.resize(static_cast<std::size_t>(length));
    WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), size, &utf8[0], length, nullptr, nullptr);
    return true;
}

// Marks the file open as `handle` (opened with DELETE access) to be removed
// when it is closed: that file, whatever name it has by then.
void remove_when_closed(HANDLE handle) {
    FILE_DISPOSITION_INFO disposition{TRUE};
    SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition);
}

// A C stream owning `handle`, a file this run just created with DELETE
// access; when no stream can be made of it, the file is removed.
std::FILE* stream_of(HANDLE handle, const char* mode) {
    const int descriptor = _open_osfhandle(reinterpret_cast<std::intptr_t>(handle), _O_BINARY);
    if (descriptor == -1) {
        remove_when_closed(handle);
        CloseHandle(handle);
        return nullptr;
    }
    std::FILE* stream = _fdopen(descriptor, mode);
    if (!stream) {
        remove_when_closed(handle);
        _close(descriptor);
    }
    return stream;
}

// A name that a file, a folder or a file being deleted already has.
bool name_taken(DWORD error) {
    return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS || error == ERROR_ACCESS_DENIED;
}

// Creates the first of `count` new files that `name_of` names; null when
// every name is taken or a file cannot be made there. Never opens a file
// that exists.
template <typename NameOf>
HANDLE create_new_file(NameOf name_of, DWORD access, DWORD share, DWORD flags, std::wstring& created) {
    for (int n = 0; n < temporary_names; ++n) {
        const std::wstring path = name_of(n);
        const HANDLE file = CreateFileW(path.c_str(), access, share, nullptr, CREATE_NEW, flags, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            created = path;
            return file;
        }
        if (!name_taken(GetLastError())) {
            break;
        }
    }
    return nullptr;
}

bool copy_stream(std::FILE* from, std::FILE* to) {
    std::vector<char> block(copy_block);
    for (;;) {
        const std::size_t count = std::fread(block.data(), 1, block.size(), from);
        if (count > 0 && std::fwrite(block.data(), 1, count, to) != count) {
            return false;
        }
        if (count < block.size()) {
            return !std::ferror(from);
        }
    }
}

// Renames `from` to `to`, replacing it. The rename fails while another
// program has `to` open, if only for a moment (an indexer, a virus
// scanner): it is tried again for a while.
bool replace_file(const std::wstring& from, const std::wstring& to) {
    for (int attempt = 0; attempt < place_attempts; ++attempt) {
        if (attempt > 0) {
            Sleep(place_retry_milliseconds);
        }
        if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            return true;
        }
        const DWORD error = GetLastError();
        if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) {
            return false;
        }
    }
    return false;
}

}  // namespace

void set_binary_streams() {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

bool audit_arguments(std::vector<std::string>& arguments, std::string& problem) {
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

void print_audit_error(const std::string& line) {
    std::fprintf(stderr, "complib-audit: %s\r\n", line.c_str());
    std::fflush(stderr);
}

std::string audit_usage_line(const std::string& syntax) {
    return "usage: complib-audit " + syntax;
}

std::string cannot_open_message(const std::string& name) {
    return name + ": cannot be opened";
}

std::string write_failed_message(const std::optional<std::string>& output) {
    return "write failed: " + (output ? *output : std::string("standard output"));
}

std::uint64_t random_seed() {
    unsigned int high = 0;
    unsigned int low = 0;
    // Should it fail, the seed is one a document could know: slower, not wrong.
    rand_s(&high);
    rand_s(&low);
    return std::uint64_t{high} << 32 | low;
}

FileStream::~FileStream() {
    if (close_) {
        std::fclose(file_);
    }
}

std::unique_ptr<FileStream> open_scratch_file() {
    wchar_t folder[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    if (length == 0 || length > MAX_PATH) {
        return nullptr;
    }
    const std::wstring prefix =
        std::wstring(folder, length) + L"complib-audit-" + std::to_wstring(GetCurrentProcessId()) + L"-";
    static int made = 0;
    std::wstring path;
    const HANDLE handle = create_new_file(
        [&](int n) { return prefix + std::to_wstring(made * temporary_names + n) + L".tmp"; },
        GENERIC_READ | GENERIC_WRITE | DELETE, 0, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, path);
    ++made;
    if (!handle) {
        return nullptr;
    }
    std::FILE* stream = stream_of(handle, "w+b");
    return stream ? std::make_unique<FileStream>(stream, true) : nullptr;
}

namespace {

// Whether the stream is a file on a disk, which can be read again at any
// offset: a pipe or a device given by its name cannot.
bool on_disk(std::FILE* file) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    return handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_DISK;
}

// A scratch file holding the rest of `from`, read from its start; null when
// it cannot be made or filled.
std::unique_ptr<FileStream> copied(std::FILE* from) {
    std::unique_ptr<FileStream> copy = open_scratch_file();
    if (!copy || !copy_stream(from, copy->get()) || std::fflush(copy->get()) != 0 ||
        std::fseek(copy->get(), 0, SEEK_SET) != 0) {
        copy.reset();
    }
    return copy;
}

}  // namespace

Input open_input(const std::string& argument, InputUse use) {
    if (argument != standard_input_argument) {
        // Nobody may write it while it is read: the diff reads some of it twice.
        std::FILE* file = _wfsopen(wide(argument).c_str(), L"rb", _SH_DENYWR);
        if (!file) {
            return Input{nullptr, argument};
        }
        auto stream = std::make_unique<FileStream>(file, true);
        if (on_disk(file)) {
            return Input{std::move(stream), argument, true};
        }
        if (use == InputUse::streamed) {
            return Input{std::move(stream), argument, false};
        }
        return Input{copied(file), argument, true};
    }
    if (use == InputUse::streamed) {
        return Input{std::make_unique<FileStream>(stdin, false), standard_input_name, false};
    }
    return Input{copied(stdin), standard_input_name, true};
}

struct ReportOutput::Place {
    std::unique_ptr<FileStream> spool;  // standard output's scratch file
    std::FILE* file = nullptr;        // --output: the temporary, owning `handle`
    HANDLE handle = nullptr;
    std::wstring temporary;
    std::wstring target;
    bool good = true;
    bool committed = false;

    std::FILE* stream() const { return spool ? spool->get() : file; }
};

ReportOutput::ReportOutput(std::unique_ptr<Place> place) : place_(std::move(place)) {}

std::unique_ptr<ReportOutput> ReportOutput::open(const std::optional<std::string>& output) {
    auto place = std::make_unique<Place>();
    if (!output) {
        place->spool = open_scratch_file();
        if (!place->spool) {
            return nullptr;
        }
        return std::unique_ptr<ReportOutput>(new ReportOutput(std::move(place)));
    }
    place->target = wide(*output);
    // Shared for deletion only, so that the rename can take it while it is open.
    place->handle = create_new_file(
        [&](int n) { return place->target + L".complib-audit-" + std::to_wstring(n) + L".tmp"; },
        GENERIC_WRITE | DELETE, FILE_SHARE_DELETE, FILE_ATTRIBUTE_NORMAL, place->temporary);
    if (!place->handle) {
        return nullptr;
    }
    place->file = stream_of(place->handle, "wb");
    if (!place->file) {
        return nullptr;
    }
    return std::unique_ptr<ReportOutput>(new ReportOutput(std::move(place)));
}

ReportOutput::~ReportOutput() {
    if (place_->file) {
        if (!place_->committed) {
            remove_when_closed(place_->handle);
        }
        std::fclose(place_->file);
    }
}

bool ReportOutput::write(std::string_view bytes) {
    if (place_->good && !bytes.empty() &&
        std::fwrite(bytes.data(), 1, bytes.size(), place_->stream()) != bytes.size()) {
        place_->good = false;
    }
    return place_->good;
}

bool ReportOutput::commit() {
    std::FILE* stream = place_->stream();
    if (!place_->good || std::fflush(stream) != 0 || std::ferror(stream)) {
        return false;
    }
    if (place_->spool) {
        if (std::fseek(stream, 0, SEEK_SET) != 0 || !copy_stream(stream, stdout) || std::fflush(stdout) != 0 ||
            std::ferror(stdout)) {
            return false;
        }
    } else if (!replace_file(place_->temporary, place_->target)) {
        return false;
    }
    place_->committed = true;
    return true;
}

bool write_whole_report(const std::optional<std::string>& output, std::string_view report) {
    const std::unique_ptr<ReportOutput> out = ReportOutput::open(output);
    return out && out->write(report) && out->commit();
}
