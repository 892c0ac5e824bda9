/*
 * Writes the part's names, then its properties and its symbols with their pins, as nested JSON
 * arrays. Each level fetches a list of ids and uses every id to fetch the fields of one element.
 * The output is streamed in order, so every bracket must be closed by the code that follows its
 * contents, and a piece once written is not taken back here.
 */
#include "dump_output/output.h"
#include "member_keys/member_keys.h"
#include "native/accessors.h"
#include "native/module.h"
#include "native/native_library.h"
#include "records/bodies.h"
#include "records/element_separator.h"

namespace {

// Writes only the elements; the caller writes the brackets around them, so a part without
// properties leaves an empty array.
void write_properties(const DumpContext& context, int part_id) {
    ElementSeparator separator;
    const IdList properties = fetch_id_list(context.module, context.database, part_id,
                                            parts_export::properties);
    for (const int property_id : properties) {
        int registry_id = -1;
        int value_id = -1;
        const auto get_property =
            require_export_as<PropertyGetterFn>(context.module, parts_export::property);
        // A property is only a pair of ids, and both are needed for the lookups below. Its result
        // is therefore handed to require_success, not written out as the ordinal's is.
        require_success(get_property(context.database, property_id, &registry_id, &value_id));

        // The comma only once the property is known to be there.
        separator.next();
        write_piece<KeyPiece<'{', member_key::property_id>>();
        write_number(property_id);
        write_piece<KeyPiece<',', member_key::registry_id>>();
        write_number(registry_id);
        write_piece<KeyPiece<',', member_key::value_id>>();
        write_number(value_id);
        // The name is looked up by the registry id and the text by the value id; the property's
        // own id serves for neither.
        write_getter_field<member_key::name>(context.module, context.database,
                                             registry_id, parts_export::property_name);
        write_getter_field<member_key::text>(context.module, context.database,
                                             value_id, parts_export::value_text);
        write_char('}');
    }
}

// Works like write_properties, with a separator of its own, so the commas of one symbol's pins do
// not depend on those of another.
void write_symbol_pins(const DumpContext& context, int symbol_id) {
    ElementSeparator separator;
    const IdList pins = fetch_id_list(context.module, context.database, symbol_id,
                                      parts_export::symbol_pins);
    for (const int pin_id : pins) {
        separator.next();
        write_piece<KeyPiece<'{', member_key::id>>();
        write_number(pin_id);
        write_getter_field<member_key::name>(context.module, context.database,
                                             pin_id, parts_export::symbol_pin_name);
        // Starts at -1, which is what gets written if the call leaves it unset. The result goes
        // out just before it, so a failed call shows in the record without ending the dump.
        int ordinal = -1;
        const auto get_ordinal =
            require_export_as<IntGetterFn>(context.module, parts_export::ordinal);
        const NativeResult result = get_ordinal(context.database, pin_id, &ordinal);
        write_piece<KeyPiece<',', member_key::ordinal_hr>>();
        write_number(result);
        write_piece<KeyPiece<',', member_key::ordinal>>();
        write_number(ordinal);
        write_char('}');
    }
}

void write_symbols(const DumpContext& context, int part_id) {
    ElementSeparator separator;
    const IdList symbols = fetch_id_list(context.module, context.database, part_id,
                                         parts_export::symbols);
    for (const int symbol_id : symbols) {
        separator.next();
        write_piece<KeyPiece<'{', member_key::id>>();
        write_number(symbol_id);
        write_getter_field<member_key::name>(context.module, context.database,
                                             symbol_id, parts_export::symbol_name);
        // Opens the array that the "]}" below closes together with the symbol's object;
        // write_symbol_pins adds only the elements between.
        write_piece<KeyPiece<',', member_key::pins, '['>>();
        write_symbol_pins(context, symbol_id);
        write_text("]}");
    }
}

}  // namespace

void write_part_body(const DumpContext& context, int part_id) {
    write_getter_field<member_key::part_name>(context.module, context.database,
                                              part_id, parts_export::part_name);
    write_getter_field<member_key::part_label>(context.module, context.database,
                                               part_id, parts_export::part_label);
    write_getter_field<member_key::top_cell_name>(context.module, context.database,
                                                  part_id, parts_export::top_cell_name);
    write_getter_field<member_key::bottom_cell_name>(context.module, context.database,
                                                     part_id, parts_export::bottom_cell_name);
    // The opening piece carries the comma, the key and the bracket, so the array needs only its
    // closing bracket after the elements.
    write_piece<KeyPiece<',', member_key::properties, '['>>();
    write_properties(context, part_id);
    write_char(']');
    write_piece<KeyPiece<',', member_key::symbols, '['>>();
    write_symbols(context, part_id);
    write_char(']');
}
