// complib-dump whose loader maps another file than the one the tool checked
// and holds: the library of the same name in the decoy\ folder beside it, as
// a loader that a planted file misled would.
#include <string>

#include "cli/run.h"
#include "system/unattended.h"

namespace {

HMODULE load_decoy(const wchar_t* path) {
    const std::wstring file(path);
    const std::size_t name_at = file.find_last_of(L'\\') + 1;
    const std::wstring decoy = file.substr(0, name_at) + L"decoy\\" + file.substr(name_at);
    return load_library_from(decoy.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    start_unattended();
    return run_complib_dump(argc, argv, load_decoy);
}
