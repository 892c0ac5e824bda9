#include "pin/pinned_copy.h"

#include <windows.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "native/library_file.h"
#include "pin/same_file.h"

const CopyCalls system_copy_calls = {
    [](const char* path) {
        return CreateFileA(path, GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    },
    [](const char* from, const char* to) {
        return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    },
};

namespace {

constexpr int place_attempts = 20;
constexpr DWORD place_retry_milliseconds = 25;

// Removes the open file, which must have been opened with DELETE access.
void remove_open_file(HANDLE file) {
    FILE_DISPOSITION_INFO disposition{TRUE};
    SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition);
}

// A file this run created. Dropped before it was put in place, it is removed,
// but only while its name still names that same file.
class CreatedFile {
public:
    CreatedFile(std::string path, const FileIdentity& identity)
        : path_(std::move(path)), identity_(identity) {}
    ~CreatedFile() {
        if (!placed_) {
            remove();
        }
    }
    CreatedFile(const CreatedFile&) = delete;
    CreatedFile& operator=(const CreatedFile&) = delete;

    const std::string& path() const { return path_; }

    // Renames the file to `target`, replacing what is there. The rename fails
    // while any program has `target` open, if only for a moment (another pin
    // comparing it with its inputs, an indexer, a virus scanner): it is
    // tried again for a while.
    bool place_at(const std::string& target, const CopyCalls& calls) {
        for (int attempt = 0; attempt < place_attempts; ++attempt) {
            if (attempt > 0) {
                Sleep(place_retry_milliseconds);
            }
            if (calls.replace(path_.c_str(), target.c_str())) {
                placed_ = true;
                return true;
            }
            const DWORD error = GetLastError();
            if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) {
                return false;
            }
        }
        return false;
    }

private:
    void remove() const {
        const FileHandle file(CreateFileA(path_.c_str(), DELETE | FILE_READ_ATTRIBUTES,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        FileIdentity found;
        if (file && identify_file(file.get(), found) && found == identity_) {
            remove_open_file(file.get());
        }
    }

    std::string path_;
    FileIdentity identity_;
    bool placed_ = false;
};

bool copy_file_into(const std::string& source_path, HANDLE target) {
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
        if (count == 0) {
            return true;
        }
        DWORD written = 0;
        if (!WriteFile(target, block.data(), count, &written, nullptr) || written != count) {
            return false;
        }
    }
}

// Fills the file just created as `path` with the pinned copy and puts it at out_path.
bool fill_and_place(const std::string& tool_path, const ToolPins& pins, FileHandle& file,
                    const std::string& path, const std::string& out_path, const CopyCalls& calls) {
    FileIdentity identity;
    if (!identify_file(file.get(), identity)) {
        remove_open_file(file.get());
        return false;
    }
    CreatedFile temporary(path, identity);
    const bool copied = copy_file_into(tool_path, file.get());
    // The resource functions open the file by its name, alone.
    file.reset();
    std::string problem;
    ToolPins written;
    return copied && write_tool_pins(temporary.path(), pins, problem) &&
           read_tool_pins(temporary.path(), written, problem) &&
           std::memcmp(written.digest, pins.digest, sizeof pins.digest) == 0 &&
           temporary.place_at(out_path, calls);
}

}  // namespace

bool write_pinned_copy(const std::string& tool_path, const ToolPins& pins,
                       const std::string& out_path, const CopyCalls& calls) {
    for (int n = 0; n < temporary_names; ++n) {
        const std::string path = out_path + ".complib-pin-" + std::to_string(n) + ".tmp";
        // Created new, never opened: a file that has the name already is left alone.
        FileHandle file(calls.create_new(path.c_str()));
        if (file) {
            return fill_and_place(tool_path, pins, file, path, out_path, calls);
        }
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS && error != ERROR_ACCESS_DENIED) {
            return false;
        }
    }
    return false;
}
