/*
 * Looks up a vendor getter by its export name, calls it and returns what it gave, with lists
 * checked and copied but texts passed on as pointers.
 */
#include "native/accessors.h"

#include <cstdint>
#include <stdexcept>

#include "native/module.h"

void require_success(NativeResult result) {
    if (result < 0) {
        throw std::runtime_error("Native getter failed");
    }
}

IdList fetch_id_list(HMODULE module, void* database, int id, const char* export_symbol) {
    const auto get_list = require_export_as<ListGetterFn>(module, export_symbol);
    const int* list = nullptr;
    int count = 0;
    require_success(get_list(database, id, &list, &count));

    // Taken as unsigned, a negative count is far above the limit.
    const auto length = static_cast<std::uint32_t>(count);
    if (length > max_list_count) {
        throw std::runtime_error("Invalid native list");
    }
    // Checked before the pointer, so an empty list may come with a null one.
    if (length == 0) {
        return IdList();
    }
    if (list == nullptr) {
        throw std::runtime_error("Invalid native list");
    }
    return IdList(list, list + length);
}

NativeResult call_text_getter(HMODULE module, void* database, int id, const char* export_symbol,
                              const char** text) {
    // The result goes back unchecked, because write_getter_field writes a negative one into the
    // document with a null value.
    return require_export_as<TextGetterFn>(module, export_symbol)(database, id, text);
}
