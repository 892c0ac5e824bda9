// As it is loaded, the library tries what a replacement of its file would
// do, writing it and renaming it, and traces what it got, with the process's
// error mode: "own file: write denied, rename denied; error mode 0x8003".
#include "module_path.h"
#include "trace.h"

#include <cstdio>

namespace {

bool can_open_for_writing(const std::string& path) {
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    CloseHandle(file);
    return true;
}

bool can_rename(const std::string& path) {
    const std::string moved = path + ".moved";
    if (!MoveFileA(path.c_str(), moved.c_str())) {
        return false;
    }
    MoveFileA(moved.c_str(), path.c_str());
    return true;
}

const char* verdict(bool allowed) {
    return allowed ? "allowed" : "denied";
}

const bool probed = [] {
    const std::string path = this_module_path();
    char mode[16];
    std::snprintf(mode, sizeof mode, "0x%04x", GetErrorMode());
    trace(std::string("own file: write ") + verdict(can_open_for_writing(path)) + ", rename " +
          verdict(can_rename(path)) + "; error mode " + mode);
    return true;
}();

}  // namespace
