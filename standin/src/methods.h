// The getters a database file can answer for, by the method name that both
// the file and the library's export use.
#pragma once

#include <cstdint>
#include <string_view>

#include "library.h"

// How a getter hands out its answer.
enum class Shape : std::uint8_t {
    text,      // (id, const char** text)
    list,      // (id, const int** ids, int* count)
    integer,   // (id, int* value)
    pair,      // (id, const int** x_and_y)
    property,  // (id, int* registry_id, int* value_id)
};

enum class Method : std::uint8_t {
    GetName,
    GetDescription,
    GetPins,
    GetPinName,
    GetPinPadstackName,
    GetPinLocation,
    GetPinRotation,
    GetPartNumber,
    GetPartName,
    GetPartLabel,
    GetTopCellName,
    GetBottomCellName,
    GetPrpName,
    GetValueText,
    GetSymDfnName,
    GetSymPinName,
    GetPartProperties,
    GetSymDfnList,
    GetSymPinList,
    GetProperty,
    GetSymPinOrdinal,
};

struct MethodInfo {
    std::string_view name;
    Method method;
    Shape shape;
    Library library;
};

// The getter of that name, or null.
const MethodInfo* find_method(std::string_view name);
