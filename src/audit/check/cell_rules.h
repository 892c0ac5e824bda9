// The rules that look at one cell alone.
#pragma once

#include "audit/check/finding.h"
#include "document/document.h"

void check_cell(const Cell& cell, Findings& found);
