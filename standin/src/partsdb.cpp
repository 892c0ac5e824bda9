// PartsDB40.dll: the part library's exports, named in PartsDB40.exports.
#include "getters.h"
#include "library.h"
#include "lifecycle.h"

// The header's extern declaration gives this constant external linkage, which a const would
// otherwise lack. It selects the names in the trace and is passed to the reader when a database is
// loaded.
const Library this_library = Library::parts;

extern "C" {

// The one export here that is __cdecl and takes no object, as it is the call that hands the object
// out. The others are __stdcall with the object pointer first.
long __cdecl GetPartsDBPtr(void** database) {
    return hand_out_database(export_of(GetPartsDBPtr), database);
}

// Returns 0 on the first call; a second call with the same pointer aborts, because the object is
// then marked released.
unsigned long __stdcall PartsDB_Release(void* self) {
    return release_database(export_of(PartsDB_Release), self);
}

// The flag affects only the trace line, not how the file is read.
long __stdcall PartsDB_Loader(void* self, const char* path, int flag) {
    return load_database(export_of(PartsDB_Loader), self, path, flag);
}

// Needs a successful Loader call. Each call that hands out an enumerator creates a new one, which
// starts at the first record.
long __stdcall PartsDB_GetPartEnum(void* self, void** enumerator) {
    return hand_out_enumerator(export_of(PartsDB_GetPartEnum), self, enumerator);
}

// Fetches a single id per call, and any count other than 1 aborts.
long __stdcall EnumPartsDBPart_Next(void* self, unsigned long count, int* id,
                                    unsigned long* fetched) {
    return next_record(export_of(EnumPartsDBPart_Next), self, count, id, fetched);
}

unsigned long __stdcall EnumPartsDBPart_Release(void* self) {
    return release_enumerator(export_of(EnumPartsDBPart_Release), self);
}

// In this and the following text getters the export and the Method must name the same getter: the
// compiler accepts any Method, and a wrong one would look up another getter's answer.
long __stdcall PartsDB_GetPartNumber(void* self, int id, const char** text) {
    return text_getter(export_of(PartsDB_GetPartNumber), self, Method::GetPartNumber, id, text);
}

long __stdcall PartsDB_GetPartName(void* self, int id, const char** text) {
    return text_getter(export_of(PartsDB_GetPartName), self, Method::GetPartName, id, text);
}

long __stdcall PartsDB_GetPartLabel(void* self, int id, const char** text) {
    return text_getter(export_of(PartsDB_GetPartLabel), self, Method::GetPartLabel, id, text);
}

long __stdcall PartsDB_GetTopCellName(void* self, int id, const char** text) {
    return text_getter(export_of(PartsDB_GetTopCellName), self, Method::GetTopCellName, id, text);
}

long __stdcall PartsDB_GetBottomCellName(void* self, int id, const char** text) {
    return text_getter(export_of(PartsDB_GetBottomCellName), self, Method::GetBottomCellName, id,
                       text);
}

// The text stays readable only until the next call of an export in this module, which poisons it.
long __stdcall PartsDB_GetPrpName(void* self, int id, const char** text) {
    return text_getter(export_of(PartsDB_GetPrpName), self, Method::GetPrpName, id, text);
}

long __stdcall PartsDB_GetValueText(void* self, int id, const char** text) {
    return text_getter(export_of(PartsDB_GetValueText), self, Method::GetValueText, id, text);
}

long __stdcall PartsDB_GetSymDfnName(void* self, int id, const char** text) {
    return text_getter(export_of(PartsDB_GetSymDfnName), self, Method::GetSymDfnName, id, text);
}

long __stdcall PartsDB_GetSymPinName(void* self, int id, const char** text) {
    return text_getter(export_of(PartsDB_GetSymPinName), self, Method::GetSymPinName, id, text);
}

// The ids are expanded from ranges into one flat array, so a range of three starting at 5 arrives
// as 5, 6, 7.
long __stdcall PartsDB_GetPartProperties(void* self, int id, const int** properties, int* count) {
    return list_getter(export_of(PartsDB_GetPartProperties), self, Method::GetPartProperties, id,
                       properties, count);
}

long __stdcall PartsDB_GetSymDfnList(void* self, int id, const int** symbols, int* count) {
    return list_getter(export_of(PartsDB_GetSymDfnList), self, Method::GetSymDfnList, id, symbols,
                       count);
}

long __stdcall PartsDB_GetSymPinList(void* self, int id, const int** pins, int* count) {
    return list_getter(export_of(PartsDB_GetSymPinList), self, Method::GetSymPinList, id, pins,
                       count);
}

// Passes no Method, because the property lookup goes by id alone.
long __stdcall PartsDB_GetProperty(void* self, int id, int* registry_id, int* value_id) {
    return property_getter(export_of(PartsDB_GetProperty), self, id, registry_id, value_id);
}

// The value is written straight into the caller's int, so it survives later calls, unlike the
// texts and lists.
long __stdcall PartsDB_GetSymPinOrdinal(void* self, int id, int* ordinal) {
    return int_getter(export_of(PartsDB_GetSymPinOrdinal), self, Method::GetSymPinOrdinal, id,
                      ordinal);
}

}  // extern "C"
