// Calling the vendor's getters: results that must succeed, id lists, and
// text getters written as getter members of the document.
#pragma once

#include <windows.h>

#include <cstddef>
#include <vector>

#include "dump_output/output.h"

#include "native/interface.h"

// An owned copy of a vendor id list, in the vendor's order.
using IdList = std::vector<int>;

// A negative result raises a runtime_error "Native getter failed".
void require_success(NativeResult result);

// Calls the list getter exported as export_symbol and copies its list.
IdList fetch_id_list(HMODULE module, void* database, int id, const char* export_symbol);

// Calls the text getter exported as export_symbol; the text is the library's.
NativeResult call_text_getter(HMODULE module, void* database, int id, const char* export_symbol,
                              const char** text);

// Calls the text getter exported as export_symbol and writes its result and
// text as the member Key.
template <const char* Key>
void write_getter_field(HMODULE module, void* database, int id, const char* export_symbol) {
    const char* text = nullptr;
    const NativeResult result = call_text_getter(module, database, id, export_symbol, &text);
    write_hr_value_field<Key>(result, text);
}
