/*
 * Holds the fixed table that ties a getter's name to its Method, the shape of its answer and the
 * library that exports it. Lookups scan it from the start and return a pointer into it, so callers
 * share the entries and never own them.
 */
#include "methods.h"

namespace {

// Names must be unique, since the first match wins. The order is free, because nothing indexes the
// table by Method.
constexpr MethodInfo methods[] = {
    {"GetName", Method::GetName, Shape::text, Library::cells},
    {"GetDescription", Method::GetDescription, Shape::text, Library::cells},
    {"GetPins", Method::GetPins, Shape::list, Library::cells},
    {"GetPinName", Method::GetPinName, Shape::text, Library::cells},
    {"GetPinPadstackName", Method::GetPinPadstackName, Shape::text, Library::cells},
    {"GetPinLocation", Method::GetPinLocation, Shape::pair, Library::cells},
    {"GetPinRotation", Method::GetPinRotation, Shape::integer, Library::cells},
    {"GetPartNumber", Method::GetPartNumber, Shape::text, Library::parts},
    {"GetPartName", Method::GetPartName, Shape::text, Library::parts},
    {"GetPartLabel", Method::GetPartLabel, Shape::text, Library::parts},
    {"GetTopCellName", Method::GetTopCellName, Shape::text, Library::parts},
    {"GetBottomCellName", Method::GetBottomCellName, Shape::text, Library::parts},
    {"GetPrpName", Method::GetPrpName, Shape::text, Library::parts},
    {"GetValueText", Method::GetValueText, Shape::text, Library::parts},
    {"GetSymDfnName", Method::GetSymDfnName, Shape::text, Library::parts},
    {"GetSymPinName", Method::GetSymPinName, Shape::text, Library::parts},
    {"GetPartProperties", Method::GetPartProperties, Shape::list, Library::parts},
    {"GetSymDfnList", Method::GetSymDfnList, Shape::list, Library::parts},
    {"GetSymPinList", Method::GetSymPinList, Shape::list, Library::parts},
    {"GetProperty", Method::GetProperty, Shape::property, Library::parts},
    {"GetSymPinOrdinal", Method::GetSymPinOrdinal, Shape::integer, Library::parts},
};

}  // namespace

// The pointer stays valid for as long as the module is loaded.
const MethodInfo* find_method(std::string_view name) {
    for (const MethodInfo& info : methods) {
        // Compares the whole name with its case: "GetPin" matches neither "GetPins" nor
        // "GetPinName", and "getname" finds nothing.
        if (info.name == name) {
            return &info;
        }
    }
    return nullptr;
}
