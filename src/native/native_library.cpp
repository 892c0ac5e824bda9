/*
 * Describes the two libraries as constant tables and expands either one into a flat list of the
 * export names to look for. Names stored whole are taken as they are, while bare method names are
 * first composed with the library's class name.
 */
#include "native/native_library.h"

#include "native/interface.h"
#include "native/module.h"
#include "native/pin_resources.h"

namespace {

// The list carries no count: called_exports walks it up to the null, so new entries must go before
// that.
const char* const cell_whole_exports[] = {
    cell_export::base_unit,   cell_export::description,  cell_export::pins,
    cell_export::pin_name,    cell_export::padstack,     cell_export::pin_location,
    cell_export::pin_rotation, nullptr,
};

const char* const parts_whole_exports[] = {
    parts_export::part_name,     parts_export::part_label,   parts_export::top_cell_name,
    parts_export::bottom_cell_name, parts_export::properties, parts_export::property,
    parts_export::property_name, parts_export::value_text,   parts_export::symbols,
    parts_export::symbol_name,   parts_export::symbol_pins,  parts_export::symbol_pin_name,
    parts_export::ordinal,       nullptr,
};

}  // namespace

// The values are matched to the fields by position. Most of them are plain strings, so two swapped
// entries would still compile and only the lookups would go wrong.
const NativeLibrary cell_library = {
    "CellDB40.dll",
    "CellDB",
    "GetCellDBPtr",
    "GetCellEnum",
    "?Next@EnumCellDBCell@@UAGJKPAHPAK@Z",
    "?Release@EnumCellDBCell@@UAGKXZ",
    "GetName",
    cell_whole_exports,
    COMPLIB_CELLDB40_PIN,
};

const NativeLibrary parts_library = {
    "PartsDB40.dll",
    "PartsDB",
    "GetPartsDBPtr",
    "GetPartEnum",
    "?Next@EnumPartsDBPart@@UAGJKPAHPAK@Z",
    "?Release@EnumPartsDBPart@@UAGKXZ",
    "GetPartNumber",
    parts_whole_exports,
    COMPLIB_PARTSDB40_PIN,
};

std::vector<std::string> called_exports(const NativeLibrary& library) {
    std::vector<std::string> names = {
        compose_member_export_name(library.class_name, release_method, release_suffix),
        compose_member_export_name(library.class_name, loader_method, loader_suffix),
        library.database_export,
        compose_member_export_name(library.class_name, library.enumerator_getter,
                                   enumerator_getter_suffix),
        library.step_export,
        library.enumerator_release_export,
        compose_member_export_name(library.class_name, library.record_name_getter,
                                   text_getter_suffix),
    };
    // Seven names precede these, so the cell library's list has 14 entries with its seven whole
    // names, and the parts library's has 20 with its thirteen.
    for (const char* const* name = library.whole_exports; *name != nullptr; ++name) {
        names.emplace_back(*name);
    }
    return names;
}
