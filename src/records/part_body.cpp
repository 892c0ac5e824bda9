#include "json/output.h"
#include "native/accessors.h"
#include "native/module.h"
#include "records/bodies.h"
#include "records/element_separator.h"

namespace {

void write_properties(const DumpContext& context, int part_id) {
    ElementSeparator separator;
    const IdList properties = fetch_id_list(context.module, context.database, part_id,
                                            "?GetPartProperties@PartsDB@@UAGJHPAPBHPAH@Z");
    for (const int property_id : properties) {
        int registry_id = -1;
        int value_id = -1;
        const auto get_property =
            require_export_as<PropertyGetterFn>(context.module, "?GetProperty@PartsDB@@UAGJHPAH0@Z");
        require_success(get_property(context.database, property_id, &registry_id, &value_id));

        // The comma only once the property is known to be there.
        separator.next();
        write_text("{\"property_id\":");
        write_number(property_id);
        write_text(",\"registry_id\":");
        write_number(registry_id);
        write_text(",\"value_id\":");
        write_number(value_id);
        write_getter_field(context.module, context.database, registry_id,
                           "?GetPrpName@PartsDB@@UAGJHPAPBD@Z", "name");
        write_getter_field(context.module, context.database, value_id,
                           "?GetValueText@PartsDB@@UAGJHPAPBD@Z", "text");
        write_char('}');
    }
}

void write_symbol_pins(const DumpContext& context, int symbol_id) {
    ElementSeparator separator;
    const IdList pins = fetch_id_list(context.module, context.database, symbol_id,
                                      "?GetSymPinList@PartsDB@@UAGJHPAPBHPAH@Z");
    for (const int pin_id : pins) {
        separator.next();
        write_text("{\"id\":");
        write_number(pin_id);
        write_getter_field(context.module, context.database, pin_id,
                           "?GetSymPinName@PartsDB@@UAGJHPAPBD@Z", "name");
        int ordinal = -1;
        const auto get_ordinal =
            require_export_as<IntGetterFn>(context.module, "?GetSymPinOrdinal@PartsDB@@UAGJHPAH@Z");
        const NativeResult result = get_ordinal(context.database, pin_id, &ordinal);
        write_text(",\"ordinal_hr\":");
        write_number(result);
        write_text(",\"ordinal\":");
        write_number(ordinal);
        write_char('}');
    }
}

void write_symbols(const DumpContext& context, int part_id) {
    ElementSeparator separator;
    const IdList symbols = fetch_id_list(context.module, context.database, part_id,
                                         "?GetSymDfnList@PartsDB@@UAGJHPAPBHPAH@Z");
    for (const int symbol_id : symbols) {
        separator.next();
        write_text("{\"id\":");
        write_number(symbol_id);
        write_getter_field(context.module, context.database, symbol_id,
                           "?GetSymDfnName@PartsDB@@UAGJHPAPBD@Z", "name");
        write_text(",\"pins\":[");
        write_symbol_pins(context, symbol_id);
        write_text("]}");
    }
}

}  // namespace

void write_part_body(const DumpContext& context, int part_id) {
    write_getter_field(context.module, context.database, part_id,
                       "?GetPartName@PartsDB@@UAGJHPAPBD@Z", "part_name");
    write_getter_field(context.module, context.database, part_id,
                       "?GetPartLabel@PartsDB@@UAGJHPAPBD@Z", "part_label");
    write_getter_field(context.module, context.database, part_id,
                       "?GetTopCellName@PartsDB@@UAGJHPAPBD@Z", "top_cell_name");
    write_getter_field(context.module, context.database, part_id,
                       "?GetBottomCellName@PartsDB@@UAGJHPAPBD@Z", "bottom_cell_name");
    write_text(",\"properties\":[");
    write_properties(context, part_id);
    write_text("],\"symbols\":[");
    write_symbols(context, part_id);
    write_char(']');
}
