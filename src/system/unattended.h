// First thing in every program's main: nothing may wait for an unattended
// caller, and no DLL that merely lies beside the program or in the current
// folder may run.
#pragma once

// Turns off Windows' own message boxes (a drive without a medium, a file or
// library that will not open or load, the crash report; children inherit
// the mode), then keeps the DLL search to System32 and the folders added
// later (restrict_dll_search).
void start_unattended();
