// The rules that look at one record alone.
#pragma once

#include "audit/check/finding.h"
#include "document/document.h"

void check_cell(const Cell& cell, Findings& found);
void check_part(const Part& part, Findings& found);
