// The calling forms of the vendor library exports, as 32-bit x86 function
// pointer types, and the signature suffixes of the decorated member names.
// Member exports are __stdcall with the vendor object first; the database
// object exports are __cdecl.
#pragma once

#include <cstdint>

using NativeResult = long;

using ReleaseFn = unsigned long(__stdcall*)(void* object);
using LoaderFn = NativeResult(__stdcall*)(void* database, const char* path, int flag);
using EnumeratorGetterFn = NativeResult(__stdcall*)(void* database, void** enumerator);
using StepFn = NativeResult(__stdcall*)(void* enumerator, unsigned long count, int* id,
                                        unsigned long* fetched);
using TextGetterFn = NativeResult(__stdcall*)(void* database, int id, const char** text);
using ListGetterFn = NativeResult(__stdcall*)(void* database, int id, const int** list,
                                              int* count);
using IntGetterFn = NativeResult(__stdcall*)(void* database, int id, int* value);
using PairGetterFn = NativeResult(__stdcall*)(void* database, int id, const int** pair);
using PropertyGetterFn = NativeResult(__stdcall*)(void* database, int id, int* registry_id,
                                                  int* value_id);
using UnitGetterFn = NativeResult(__stdcall*)(void* database, int* code);
using DatabaseObjectFn = NativeResult(__cdecl*)(void** database);

// Methods and decoration suffixes of the member names composed at run time.
inline constexpr const char release_method[] = "Release";
inline constexpr const char loader_method[] = "Loader";
inline constexpr const char release_suffix[] = "UAGKXZ";
inline constexpr const char loader_suffix[] = "UAGJPBDH@Z";
inline constexpr const char enumerator_getter_suffix[] = "UAGJPAPAUIEnumInt@@@Z";
inline constexpr const char text_getter_suffix[] = "UAGJHPAPBD@Z";

// Vendor lists never hold more ids than this.
inline constexpr std::uint32_t max_list_count = 100000;
