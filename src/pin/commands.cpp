#include "pin/commands.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "native/library_file.h"
#include "pin/library_report.h"
#include "pin/tool_pins.h"

namespace {

void refuse(const std::string& message) {
    std::fprintf(stderr, "complib-pin: %s\n", message.c_str());
}

// The path as given when it cannot be resolved: opening it then says why.
std::string full_path(const std::string& path) {
    std::string full;
    std::size_t name_at = 0;
    return resolve_path(path, full, name_at) ? full : path;
}

// Reads the tool's pins, or says why it cannot.
bool read_pins(const std::string& tool_path, ToolPins& pins) {
    std::string problem;
    if (!read_tool_pins(full_path(tool_path), pins, problem)) {
        refuse(tool_path + " " + problem);
        return false;
    }
    return true;
}

const char* pin_text(const ToolPins& pins, int library) {
    return pins.valid[library] ? pins.digest[library] : "none (matches no library)";
}

// One line a library: "CellDB40.dll   <pin>".
void print_pins(const ToolPins& pins) {
    for (int library = 0; library < 2; ++library) {
        std::printf("%-14s %s\n", library_file_name(*pinned_libraries[library]),
                    pin_text(pins, library));
    }
}

bool matches(const ToolPins& pins, int library, const LibraryReport& report) {
    return pins.valid[library] && report.problem.empty() &&
           std::strcmp(pins.digest[library], report.digest) == 0;
}

void print_report(const LibraryReport& report, const ToolPins& pins, int library) {
    std::printf("%s\n", library_file_name(*pinned_libraries[library]));
    std::printf("  path:    %s\n", report.path.c_str());
    if (report.problem.empty()) {
        std::printf("  sha256:  %s\n", report.digest);
    } else {
        std::printf("  sha256:  - (%s)\n", report.problem.c_str());
    }
    std::printf("  pinned:  %s\n", pin_text(pins, library));
    std::printf("  match:   %s\n", matches(pins, library, report) ? "yes" : "no");
    if (!report.problem.empty()) {
        return;
    }
    if (!report.image_problem.empty()) {
        std::printf("  image:   %s\n", report.image_problem.c_str());
        return;
    }
    std::printf("  image:   PE32 i386 DLL\n");
    const std::size_t called = called_exports(*pinned_libraries[library]).size();
    if (report.missing_exports.empty()) {
        std::printf("  exports: all %u the tool calls\n", static_cast<unsigned>(called));
        return;
    }
    std::printf("  exports: %u of the %u the tool calls are missing:\n",
                static_cast<unsigned>(report.missing_exports.size()), static_cast<unsigned>(called));
    for (const std::string& name : report.missing_exports) {
        std::printf("    %s\n", name.c_str());
    }
}

// Why the library cannot be pinned, in one line; empty when it can.
std::string pin_refusal(const LibraryReport& report) {
    if (!report.problem.empty()) {
        return report.path + ": " + report.problem;
    }
    if (!report.image_problem.empty()) {
        return report.path + ": " + report.image_problem;
    }
    if (report.missing_exports.empty()) {
        return "";
    }
    std::string names;
    for (const std::string& name : report.missing_exports) {
        names += (names.empty() ? "" : ", ") + name;
    }
    return report.path + ": lacks exports the tool calls: " + names;
}

// True when both paths name one file, also through another spelling of it.
bool same_file(const std::string& first, const std::string& second) {
    if (lstrcmpiA(full_path(first).c_str(), full_path(second).c_str()) == 0) {
        return true;
    }
    const auto identify = [](const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
        const HANDLE file = CreateFileA(path.c_str(), 0,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            return false;
        }
        const BOOL known = GetFileInformationByHandle(file, &info);
        CloseHandle(file);
        return known != FALSE;
    };
    BY_HANDLE_FILE_INFORMATION a{}, b{};
    return identify(first, a) && identify(second, b) &&
           a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
           a.nFileIndexLow == b.nFileIndexLow;
}

// Makes the pinned copy beside out_path, then puts it in place, so that no
// half-written out_path is ever left.
PinStatus write_pinned_copy(const std::string& tool_path, const ToolPins& pins,
                            const std::string& out_path) {
    const std::string temporary = out_path + ".complib-pin.tmp";
    std::string problem;
    ToolPins written;
    const bool ok = CopyFileA(tool_path.c_str(), temporary.c_str(), FALSE) &&
                    SetFileAttributesA(temporary.c_str(), FILE_ATTRIBUTE_NORMAL) &&
                    write_tool_pins(temporary, pins, problem) &&
                    read_tool_pins(temporary, written, problem) &&
                    std::memcmp(written.digest, pins.digest, sizeof pins.digest) == 0 &&
                    MoveFileExA(temporary.c_str(), out_path.c_str(),
                                MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!ok) {
        DeleteFileA(temporary.c_str());
        refuse(out_path + ": cannot be written");
        return pin_cannot_write;
    }
    return pin_done;
}

}  // namespace

std::string tool_beside_this_one() {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    const std::string self(path, length < MAX_PATH ? length : 0);
    return self.substr(0, self.find_last_of('\\') + 1) + "complib-dump.exe";
}

PinStatus show_pins(const std::string& tool_path) {
    ToolPins pins;
    if (!read_pins(tool_path, pins)) {
        return pin_refused;
    }
    print_pins(pins);
    return pins.valid[0] && pins.valid[1] ? pin_done : pin_mismatch;
}

PinStatus check_libraries(const std::string& folder, const std::string& tool_path) {
    ToolPins pins;
    if (!read_pins(tool_path, pins)) {
        return pin_refused;
    }
    bool all_match = true;
    for (int library = 0; library < 2; ++library) {
        const LibraryReport report = examine_library(folder, *pinned_libraries[library]);
        print_report(report, pins, library);
        all_match = all_match && matches(pins, library, report) && is_usable(report);
    }
    return all_match ? pin_done : pin_mismatch;
}

PinStatus pin_tool(const std::string& folder, const std::string& tool_path,
                   const std::string& out_path) {
    if (same_file(tool_path, out_path)) {
        refuse(out_path + " is " + tool_path + ": the tool is never rewritten in place");
        return pin_usage;
    }
    ToolPins pins;
    if (!read_pins(tool_path, pins)) {
        return pin_refused;
    }
    for (int library = 0; library < 2; ++library) {
        const LibraryReport report = examine_library(folder, *pinned_libraries[library]);
        const std::string refusal = pin_refusal(report);
        if (!refusal.empty()) {
            refuse(refusal);
            return pin_refused;
        }
        std::memcpy(pins.digest[library], report.digest, sizeof report.digest);
        pins.valid[library] = true;
    }
    const PinStatus status = write_pinned_copy(full_path(tool_path), pins, full_path(out_path));
    if (status == pin_done) {
        std::printf("%s\n", full_path(out_path).c_str());
        print_pins(pins);
    }
    return status;
}
