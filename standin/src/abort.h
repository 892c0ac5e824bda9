// Stand-in aborts: what a strict vendor library does to a caller that breaks
// the calling rules. Exit code 99 always means a stand-in abort.
#pragma once

#include <string_view>

inline constexpr unsigned stand_in_abort_exit_code = 99;

// Writes "standin: <message>" to standard error and ends the process.
[[noreturn]] void abort_stand_in(std::string_view message);

// The export being served, known by its function's address so that messages
// can name it as this module's export table does.
struct Export {
    const void* address;
};

template <typename Function>
Export export_of(Function* function) {
    return {reinterpret_cast<const void*>(function)};
}

// "standin: <export name>: <problem>"
[[noreturn]] void abort_call(Export caller, std::string_view problem);
