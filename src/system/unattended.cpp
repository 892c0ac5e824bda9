/*
 * Sets the process's error mode, then narrows its DLL search.
 */
#include "system/unattended.h"

#include <windows.h>

#include "system/dll_search.h"

void start_unattended() {
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    restrict_dll_search();
}
