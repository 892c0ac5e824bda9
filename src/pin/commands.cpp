/*
 * Carries out complib-pin's three commands by joining the pins read from the tool with the reports
 * made of the two libraries. Both sets are indexed 0 and 1 in the order of pinned_libraries, and
 * each loop here relies on that. Results go to standard output and refusals to standard error, and
 * each command turns its outcome into a PinStatus. Pinning gathers and checks everything before it
 * writes, so a refusal at any earlier step leaves no output behind.
 */
#include "pin/commands.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "native/library_file.h"
#include "pin/library_report.h"
#include "pin/pinned_copy.h"
#include "pin/same_file.h"
#include "pin/tool_pins.h"
#include "system/full_path.h"

namespace {

void refuse(const std::string& message) {
    std::fprintf(stderr, "complib-pin: %s\n", message.c_str());
}

// Reads the tool's pins, or says why it cannot.
bool read_pins(const std::string& tool_path, ToolPins& pins) {
    std::string problem;
    // The path is made absolute first because LoadLibraryExA, which reads the pins, searches
    // several folders for a bare file name and could open another file.
    if (!read_tool_pins(absolute_path(tool_path), pins, problem)) {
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
        std::printf("%-14s %s\n", pinned_libraries[library]->file_name,
                    pin_text(pins, library));
    }
}

// An invalid pin matches nothing, and the report's digest is compared only once its problem is
// known to be empty, since it is not filled in otherwise.
bool matches(const ToolPins& pins, int library, const LibraryReport& report) {
    return pins.valid[library] && report.problem.empty() &&
           std::strcmp(pins.digest[library], report.digest) == 0;
}

// Prints as far as the examination got: an unread file ends after the match line and an unsuitable
// image after the image line, because the later fields then hold no finding.
void print_report(const LibraryReport& report, const ToolPins& pins, int library) {
    std::printf("%s\n", pinned_libraries[library]->file_name);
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
    // The report lists only the missing names, so the total comes from the same called_exports
    // list the examination used.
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
        // The separator goes before each name but the first: missing A and B gives "A, B".
        names += (names.empty() ? "" : ", ") + name;
    }
    return report.path + ": lacks exports the tool calls: " + names;
}

// Why out_path may not be written, in one line; empty when it may: it is
// the tool or one of the libraries, in whatever spelling.
std::string output_refusal(const std::string& folder, const std::string& tool_path,
                           const std::string& out_path) {
    // Compares the files, not the strings, so that a relative path or another spelling of the tool
    // is still caught.
    if (same_file(tool_path, out_path)) {
        return out_path + " is " + tool_path + ": the tool is never rewritten in place";
    }
    for (const NativeLibrary* library : pinned_libraries) {
        const std::string library_path = compose_library_path(folder, *library);
        if (same_file(library_path, out_path)) {
            return out_path + " is " + library_path + ": a library is never written";
        }
    }
    return "";
}

}  // namespace

std::string tool_beside_this_one() {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    // A length of MAX_PATH means the path was cut short; it then counts as empty, like a failed
    // call with length 0.
    const std::string self(path, length < MAX_PATH ? length : 0);
    // With "C:\t\complib-pin.exe" the last backslash is at 4, so the first 5 characters are kept.
    // With no backslash, npos + 1 wraps to 0 and the bare file name is returned.
    return self.substr(0, self.find_last_of('\\') + 1) + "complib-dump.exe";
}

PinStatus show_pins(const std::string& tool_path) {
    ToolPins pins;
    if (!read_pins(tool_path, pins)) {
        return pin_refused;
    }
    print_pins(pins);
    // The pins are printed either way; the status tells a caller whether both can match a library
    // at all.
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
        // Printing comes before this test, so the second library is reported even when the first
        // fails. A matching digest is not enough: the library must also be usable.
        all_match = all_match && matches(pins, library, report) && is_usable(report);
    }
    return all_match ? pin_done : pin_mismatch;
}

PinStatus pin_tool(const std::string& folder, const std::string& tool_path,
                   const std::string& out_path) {
    // Comes first, so that a bad output path is reported as a usage error before any file is
    // examined for its pins.
    const std::string output_refused = output_refusal(folder, tool_path, out_path);
    if (!output_refused.empty()) {
        refuse(output_refused);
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
        // Both arrays are digest_text_size long, so the whole text is replaced; marking it valid
        // lets print_pins show the new digest.
        std::memcpy(pins.digest[library], report.digest, sizeof report.digest);
        pins.valid[library] = true;
    }
    const std::string out = absolute_path(out_path);
    if (!write_pinned_copy(absolute_path(tool_path), pins, out)) {
        refuse(out + ": cannot be written");
        return pin_cannot_write;
    }
    std::printf("%s\n", out.c_str());
    print_pins(pins);
    return pin_done;
}
