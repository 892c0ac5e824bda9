// What a record body needs of the run: the loaded module and the database object.
#pragma once

#include <windows.h>

struct DumpContext {
    HMODULE module;
    void* database;
};
