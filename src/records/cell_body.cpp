/*
 * Writes the cell's description and then an array of its pins as JSON, streaming each piece as it
 * goes. Pin ids come from one list call, and every pin's fields are then fetched by id through the
 * module's exports.
 */
#include "dump_output/output.h"
#include "member_keys/member_keys.h"
#include "native/accessors.h"
#include "native/module.h"
#include "native/native_library.h"
#include "records/bodies.h"
#include "records/element_separator.h"

namespace {

void write_pin(const DumpContext& context, int pin_id) {
    write_piece<KeyPiece<'{', member_key::id>>();
    write_number(pin_id);
    write_getter_field<member_key::name>(context.module, context.database,
                                         pin_id, cell_export::pin_name);
    write_getter_field<member_key::padstack>(context.module, context.database,
                                             pin_id, cell_export::padstack);

    // The library owns the location pair; it stays valid through the rotation call.
    const int* location = nullptr;
    int rotation = 0;
    const auto get_location =
        require_export_as<PairGetterFn>(context.module, cell_export::pin_location);
    const NativeResult location_result = get_location(context.database, pin_id, &location);
    const auto get_rotation =
        require_export_as<IntGetterFn>(context.module, cell_export::pin_rotation);
    // Neither result stops the dump: both are written beside the raw values, so a reader can tell
    // a real rotation of 0 from one the call never set.
    const NativeResult rotation_result = get_rotation(context.database, pin_id, &rotation);

    write_piece<KeyPiece<',', member_key::location_hr>>();
    write_number(location_result);
    write_piece<KeyPiece<',', member_key::rotation_hr>>();
    write_number(rotation_result);
    write_piece<KeyPiece<',', member_key::rotation_raw>>();
    write_number(rotation);
    write_piece<KeyPiece<',', member_key::xy_raw>>();
    // A negative result is a failure, and the pointer is followed only when it was also set. A
    // pair of 100 and 200 gives [100,200]; otherwise null keeps the member present and the JSON
    // well formed.
    if (location_result >= 0 && location != nullptr) {
        write_char('[');
        write_number(location[0]);
        write_char(',');
        write_number(location[1]);
        write_char(']');
    } else {
        write_text("null");
    }
    write_char('}');
}

}  // namespace

void write_cell_body(const DumpContext& context, int cell_id) {
    write_getter_field<member_key::description>(context.module, context.database,
                                                cell_id, cell_export::description);
    const IdList pins =
        fetch_id_list(context.module, context.database, cell_id, cell_export::pins);
    write_piece<KeyPiece<',', member_key::pins, '['>>();
    // Puts commas between pins only, so a cell without pins gives [].
    ElementSeparator separator;
    for (const int pin_id : pins) {
        separator.next();
        write_pin(context, pin_id);
    }
    write_char(']');
}
