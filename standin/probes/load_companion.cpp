// A cell library's Loader that first loads StandinCompanion.dll by its bare
// name, as a library that loads its parts on demand does: it finds it only
// where the process's DLL search has the library's folder. Without it, the
// Loader fails and traces why.
#include <windows.h>

#include <string>

#include "trace.h"

extern "C" long __stdcall CellDB_Loader(void* self, const char* path, int flag);

extern "C" long __stdcall companion_loading_loader(void* self, const char* path, int flag) {
    if (LoadLibraryA("StandinCompanion.dll") == nullptr) {
        trace("StandinCompanion.dll not found: error " + std::to_string(GetLastError()));
        return -2147024770;  // HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND)
    }
    return CellDB_Loader(self, path, flag);
}
