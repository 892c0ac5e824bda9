#include <windows.h>

#include "cli/run.h"
#include "system/dll_search.h"

int main(int argc, char** argv) {
    // No message box may wait for an unattended caller: not for a drive
    // without a medium, a library that will not load, or a crash.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    restrict_dll_search();
    return run_complib_dump(argc, argv);
}
