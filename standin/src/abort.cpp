/*
 * Ends the process with a single line on standard error and a fixed exit code. Both entry points
 * finish in abort_stand_in, which builds the line and writes it through the Win32 handle before
 * terminating. abort_call first turns the address in its Export into a name by walking the export
 * table of the module that contains it.
 */
#include "abort.h"

#include <windows.h>

#include <string>

namespace {

std::string export_name(Export caller) {
    HMODULE module = nullptr;
    // The unchanged reference count means there is no FreeLibrary to pair with this lookup.
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<LPCSTR>(caller.address), &module)) {
        return "?";
    }
    const auto* base = reinterpret_cast<const unsigned char*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& directory =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    if (directory.Size == 0) {
        return "?";
    }
    const auto* exports =
        reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + directory.VirtualAddress);
    const auto* functions = reinterpret_cast<const DWORD*>(base + exports->AddressOfFunctions);
    const auto* names = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
    const auto* ordinals = reinterpret_cast<const WORD*>(base + exports->AddressOfNameOrdinals);
    for (DWORD i = 0; i < exports->NumberOfNames; ++i) {
        // The name and ordinal tables run in parallel, and an ordinal here indexes the function
        // table directly, without the export base added.
        if (base + functions[ordinals[i]] == caller.address) {
            return reinterpret_cast<const char*>(base + names[i]);
        }
    }
    return "?";
}

}  // namespace

void abort_stand_in(std::string_view message) {
    std::string line = "standin: ";
    line += message;
    line += '\n';
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    if (error != nullptr && error != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        WriteFile(error, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    }
    // TerminateProcess skips the DLLs' detach calls, so DllMain traces no "exit" line after an
    // abort.
    TerminateProcess(GetCurrentProcess(), stand_in_abort_exit_code);
    // TerminateProcess on the own process does not return.
    ExitProcess(stand_in_abort_exit_code);
}

void abort_call(Export caller, std::string_view problem) {
    std::string message = export_name(caller);
    message += ": ";
    message += problem;
    abort_stand_in(message);
}
