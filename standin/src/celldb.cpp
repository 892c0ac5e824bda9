// CellDB40.dll: the cell library's exports, named in CellDB40.exports.
#include "getters.h"
#include "library.h"
#include "lifecycle.h"

// dll_main.cpp reads this constant. A const at namespace scope is internal to its file unless
// declared extern first, so library.h must stay included above.
const Library this_library = Library::cells;

extern "C" {

// This export is __cdecl while the ones below are __stdcall. On 32-bit x86 that decides who clears
// the stack, so a mismatch with the caller's declaration corrupts it.
long __cdecl GetCellDBPtr(void** database) {
    return hand_out_database(export_of(GetCellDBPtr), database);
}

// Each function passes its own address, from which abort_call finds the exported name; copying a
// wrapper without changing export_of would blame the wrong export.
unsigned long __stdcall CellDB_Release(void* self) {
    return release_database(export_of(CellDB_Release), self);
}

long __stdcall CellDB_Loader(void* self, const char* path, int flag) {
    return load_database(export_of(CellDB_Loader), self, path, flag);
}

long __stdcall CellDB_GetCellEnum(void* self, void** enumerator) {
    return hand_out_enumerator(export_of(CellDB_GetCellEnum), self, enumerator);
}

long __stdcall EnumCellDBCell_Next(void* self, unsigned long count, int* id,
                                   unsigned long* fetched) {
    return next_record(export_of(EnumCellDBCell_Next), self, count, id, fetched);
}

unsigned long __stdcall EnumCellDBCell_Release(void* self) {
    return release_enumerator(export_of(EnumCellDBCell_Release), self);
}

long __stdcall CellDB_GetName(void* self, int id, const char** text) {
    return text_getter(export_of(CellDB_GetName), self, Method::GetName, id, text);
}

long __stdcall CellDB_GetCellDBBaseUnit(void* self, int* code) {
    // The unit is a property of the whole database, so neither an id nor a Method goes along.
    return base_unit_getter(export_of(CellDB_GetCellDBBaseUnit), self, code);
}

long __stdcall CellDB_GetDescription(void* self, int id, const char** text) {
    return text_getter(export_of(CellDB_GetDescription), self, Method::GetDescription, id, text);
}

long __stdcall CellDB_GetPins(void* self, int id, const int** pins, int* count) {
    return list_getter(export_of(CellDB_GetPins), self, Method::GetPins, id, pins, count);
}

// The id is a pin's from here on. Generated pin ids run on across cells: with 4 pins per cell,
// cell 2 has pins 5 to 8.
long __stdcall CellDB_GetPinName(void* self, int id, const char** text) {
    return text_getter(export_of(CellDB_GetPinName), self, Method::GetPinName, id, text);
}

long __stdcall CellDB_GetPinPadstackName(void* self, int id, const char** text) {
    return text_getter(export_of(CellDB_GetPinPadstackName), self, Method::GetPinPadstackName, id,
                       text);
}

long __stdcall CellDB_GetPinLocation(void* self, int id, const int** x_and_y) {
    return pair_getter(export_of(CellDB_GetPinLocation), self, Method::GetPinLocation, id, x_and_y);
}

long __stdcall CellDB_GetPinRotation(void* self, int id, int* rotation) {
    return int_getter(export_of(CellDB_GetPinRotation), self, Method::GetPinRotation, id, rotation);
}

}  // extern "C"
