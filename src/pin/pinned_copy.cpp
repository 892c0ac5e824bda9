/*
 * Builds the pinned copy in a temporary file beside the output: copy the tool, release the handle,
 * write the pins by name, read them back, and only then put the file in place. Each step depends
 * on the one before it, and the first failure ends the work with out_path not yet replaced.
 */
#include "pin/pinned_copy.h"

#include <windows.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "native/library_file.h"
#include "pin/same_file.h"
#include "system/placed_file.h"

namespace {

bool copy_file_into(const std::string& source_path, HANDLE target) {
    // Sharing only for reading keeps other programs from changing the tool during the copy.
    const FileHandle source(CreateFileA(source_path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!source) {
        return false;
    }
    std::vector<char> block(64 * 1024);
    for (;;) {
        DWORD count = 0;
        if (!ReadFile(source.get(), block.data(), static_cast<DWORD>(block.size()), &count, nullptr)) {
            return false;
        }
        // A successful read of 0 bytes is the end of the file.
        if (count == 0) {
            return true;
        }
        DWORD written = 0;
        if (!WriteFile(target, block.data(), count, &written, nullptr) || written != count) {
            return false;
        }
    }
}

// For "out.exe" and n = 2 this gives "out.exe.complib-pin-2.tmp". Creation and reopening must both
// use it to reach the same file.
std::string temporary_path(const std::string& out_path, unsigned long n) {
    return out_path + ".complib-pin-" + std::to_string(n) + ".tmp";
}

}  // namespace

bool write_pinned_copy(const std::string& tool_path, const ToolPins& pins, const std::string& out_path,
                       const PlacedFileCalls& calls) {
    bool name_too_long = false;
    const std::unique_ptr<PlacedFile> temporary = PlacedFile::create(
        ansi_wide(out_path), [&](unsigned long n) { return ansi_wide(temporary_path(out_path, n)); },
        temporary_names, name_too_long, calls);
    if (!temporary) {
        return false;
    }
    // The resource functions open the file by its name, alone.
    if (!copy_file_into(tool_path, temporary->handle()) || !temporary->release()) {
        return false;
    }
    // Uses the number create() settled on, as earlier names may have been taken.
    const std::string path = temporary_path(out_path, temporary->number());
    std::string problem;
    ToolPins written;
    // The order matters: place() runs last, once both digests have read back equal.
    return write_tool_pins(path, pins, problem) && read_tool_pins(path, written, problem) &&
           std::memcmp(written.digest, pins.digest, sizeof pins.digest) == 0 && temporary->place();
}
