// What the tool knows of each of the design system's two libraries: its
// file, its classes, every export it calls and the id of its pin among the
// tool's resources. The dump calls the exports by these names, and
// complib-pin looks for the same names in a library's export table, so the
// two cannot disagree.
#pragma once

#include <string>
#include <vector>

struct NativeLibrary {
    const char* file_name;                  // in the library folder, e.g. "CellDB40.dll"
    const char* class_name;                 // of the member names composed at run time
    const char* database_export;            // plain, __cdecl
    const char* enumerator_getter;          // method, composed with the class
    const char* step_export;
    const char* enumerator_release_export;
    const char* record_name_getter;         // method, composed with the class
    const char* const* whole_exports;        // the others, called by whole name; null-terminated
    unsigned short pin_resource;            // RCDATA id of the pinned digest
};

// The exports called by their whole names in a run and its records.
namespace cell_export {
inline constexpr char base_unit[] = "?GetCellDBBaseUnit@CellDB@@UAGJPAH@Z";
inline constexpr char description[] = "?GetDescription@CellDB@@UAGJHPAPBD@Z";
inline constexpr char pins[] = "?GetPins@CellDB@@UAGJHPAPBHPAH@Z";
inline constexpr char pin_name[] = "?GetPinName@CellDB@@UAGJHPAPBD@Z";
inline constexpr char padstack[] = "?GetPinPadstackName@CellDB@@UAGJHPAPBD@Z";
inline constexpr char pin_location[] = "?GetPinLocation@CellDB@@UAGJHPAPBH@Z";
inline constexpr char pin_rotation[] = "?GetPinRotation@CellDB@@UAGJHPAH@Z";
}  // namespace cell_export

namespace parts_export {
inline constexpr char part_name[] = "?GetPartName@PartsDB@@UAGJHPAPBD@Z";
inline constexpr char part_label[] = "?GetPartLabel@PartsDB@@UAGJHPAPBD@Z";
inline constexpr char top_cell_name[] = "?GetTopCellName@PartsDB@@UAGJHPAPBD@Z";
inline constexpr char bottom_cell_name[] = "?GetBottomCellName@PartsDB@@UAGJHPAPBD@Z";
inline constexpr char properties[] = "?GetPartProperties@PartsDB@@UAGJHPAPBHPAH@Z";
inline constexpr char property[] = "?GetProperty@PartsDB@@UAGJHPAH0@Z";
inline constexpr char property_name[] = "?GetPrpName@PartsDB@@UAGJHPAPBD@Z";
inline constexpr char value_text[] = "?GetValueText@PartsDB@@UAGJHPAPBD@Z";
inline constexpr char symbols[] = "?GetSymDfnList@PartsDB@@UAGJHPAPBHPAH@Z";
inline constexpr char symbol_name[] = "?GetSymDfnName@PartsDB@@UAGJHPAPBD@Z";
inline constexpr char symbol_pins[] = "?GetSymPinList@PartsDB@@UAGJHPAPBHPAH@Z";
inline constexpr char symbol_pin_name[] = "?GetSymPinName@PartsDB@@UAGJHPAPBD@Z";
inline constexpr char ordinal[] = "?GetSymPinOrdinal@PartsDB@@UAGJHPAH@Z";
}  // namespace parts_export

extern const NativeLibrary cell_library;
extern const NativeLibrary parts_library;

// Every export the tool may call in the library, whole, the member names
// composed as the run composes them.
std::vector<std::string> called_exports(const NativeLibrary& library);
