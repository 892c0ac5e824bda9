#include <windows.h>

#include <string>

#include "library.h"
#include "trace.h"

// Traces how the module goes: unloaded by FreeLibrary (no reserved pointer)
// or still loaded when the process ends.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_DETACH) {
        trace(std::string(reserved == nullptr ? "unload " : "exit ") + names_of(this_library).file);
    }
    return TRUE;
}
