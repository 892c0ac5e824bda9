// The rules that hold a part against the cell library.
#pragma once

#include "audit/check/finding.h"
#include "audit/check/record_index.h"
#include "document/document.h"

// Marks the cells the part places in `cells`.
void check_part_against_cells(const Part& part, RecordIndex& cells, Findings& found);

// After the last part: the cells no part placed.
void check_unused_cells(const RecordIndex& cells, Findings& found);
