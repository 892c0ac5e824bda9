// The members of a record that depend on the mode, written after its id and
// name and before its closing brace.
#pragma once

#include "records/dump_context.h"

void write_cell_body(const DumpContext& context, int cell_id);
void write_part_body(const DumpContext& context, int part_id);
