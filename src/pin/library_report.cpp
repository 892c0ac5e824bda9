/*
 * Builds a LibraryReport in stages: open the file, read it whole, hash it, then parse it as a PE
 * image. Each stage runs only if the one before it succeeded, and a failure is recorded as text in
 * the report instead of being thrown. The hash and the export check work on the same bytes in
 * memory, so both describe one state of the file.
 */
#include "pin/library_report.h"

#include <windows.h>

#include <new>
#include <utility>

#include "native/library_file.h"
#include "pe/pe_image.h"

namespace {

// Far above any library of the design system; a larger file is refused
// rather than read into memory.
constexpr LONGLONG largest_library = LONGLONG{256} << 20;

std::string open_problem(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return "no such file";
    case ERROR_SHARING_VIOLATION:
        return "open for writing in another program";
    default:
        return "cannot be opened for reading";
    }
}

bool read_whole(HANDLE file, std::vector<unsigned char>& bytes, std::string& problem) {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size)) {
        problem = "cannot be read";
        return false;
    }
    // This limit also keeps the remaining size within the DWORD that ReadFile takes below.
    if (size.QuadPart > largest_library) {
        problem = "is larger than 256 MiB";
        return false;
    }
    bytes.resize(static_cast<std::size_t>(size.QuadPart));
    std::size_t taken = 0;
    // ReadFile may deliver less than asked, so the loop goes on from where it stopped. An empty
    // file skips the loop and counts as read.
    while (taken < bytes.size()) {
        DWORD count = 0;
        // A successful read of 0 bytes means the file ended before its stated size; without that
        // test the loop would never finish.
        if (!ReadFile(file, bytes.data() + taken, static_cast<DWORD>(bytes.size() - taken), &count,
                      nullptr) ||
            count == 0) {
            problem = "cannot be read";
            return false;
        }
        taken += count;
    }
    return true;
}

void examine_image(const std::vector<unsigned char>& bytes, const NativeLibrary& library,
                   LibraryReport& report) {
    const std::vector<std::string> called = called_exports(library);
    PeImage image;
    std::string problem;
    if (!read_pe_image(bytes.data(), bytes.size(), called, image, problem)) {
        report.image_problem = problem;
        return;
    }
    if (!image.is_pe32_i386_dll) {
        report.image_problem = "not a 32-bit x86 Windows DLL";
        return;
    }
    // The flags in exported are parallel to the names in called, so index i refers to the same
    // export in both.
    for (std::size_t i = 0; i < called.size(); ++i) {
        if (!image.exported[i]) {
            report.missing_exports.push_back(called[i]);
        }
    }
}

void read_and_examine(HANDLE file, const NativeLibrary& library, LibraryReport& report) {
    std::vector<unsigned char> bytes;
    if (!read_whole(file, bytes, report.problem)) {
        return;
    }
    // Hashed before the image is examined, so a file that is no suitable DLL still gets its digest
    // reported.
    if (!hash_bytes(bytes.data(), bytes.size(), report.digest)) {
        report.problem = "cannot be read";
        return;
    }
    examine_image(bytes, library, report);
}

}  // namespace

LibraryReport examine_library(const std::string& folder, const NativeLibrary& library) {
    LibraryReport report;
    report.path = compose_library_path(folder, library);
    std::string full;
    const FileHandle file = open_library_file(report.path, full);
    // Taken at once, before another call can replace the thread's last error.
    const DWORD open_error = GetLastError();
    if (!full.empty()) {
        report.path = full;
    }
    if (!file) {
        report.problem = open_problem(open_error);
        return report;
    }
    try {
        read_and_examine(file.get(), library, report);
    } catch (const std::bad_alloc&) {
        // The file's buffer is already freed by unwinding here. A fresh report drops whatever the
        // interrupted examination had filled in, and moving the path avoids a copy while memory is
        // short.
        LibraryReport unread;
        unread.path = std::move(report.path);
        unread.problem = "not enough memory to read it";
        report = std::move(unread);
    }
    return report;
}

// All three must be tested: missing_exports is also empty when the exports were never examined.
bool is_usable(const LibraryReport& report) {
    return report.problem.empty() && report.image_problem.empty() && report.missing_exports.empty();
}
