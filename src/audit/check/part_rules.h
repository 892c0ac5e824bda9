// The rules that look at one part alone.
#pragma once

#include "audit/check/finding.h"
#include "document/document.h"

void check_part(const Part& part, Findings& found);
