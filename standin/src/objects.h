// The objects this module hands out. Callers get their addresses, and every
// member call checks its object pointer against them. Released objects stay
// allocated so that their addresses are never handed out again.
#pragma once

#include <cstddef>
#include <cstdint>

#include "abort.h"
#include "database.h"

struct DatabaseObject {
    bool released = false;
    bool loader_called = false;
    bool loaded = false;  // Loader succeeded
    unsigned long next_calls = 0;
    Database database;
};

// Where the enumeration stands: the next id is records[range].first + offset.
struct RecordCursor {
    std::size_t range = 0;
    std::int64_t offset = 0;
};

struct EnumeratorObject {
    DatabaseObject* owner = nullptr;
    bool released = false;
    RecordCursor cursor;
};

DatabaseObject& new_database_object();
EnumeratorObject& new_enumerator_object(DatabaseObject& owner);

enum class Needs { nothing, load };

// The live database object at `self`; a pointer that is not one ends the
// process, as does (with Needs::load) a database not successfully loaded.
DatabaseObject& checked_database(Export caller, void* self, Needs needs = Needs::load);
EnumeratorObject& checked_enumerator(Export caller, void* self);

// Out pointers are never null in a correct call.
template <typename T>
T* checked_out(Export caller, T* out) {
    if (out == nullptr) {
        abort_call(caller, "null out pointer");
    }
    return out;
}
