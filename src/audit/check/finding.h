// What a rule found, before the report numbers and fingerprints it.
#pragma once

#include <string>
#include <vector>

#include "audit/check/rules.h"

// The document a finding is in.
enum class Source : unsigned char { cells, parts };

struct Finding {
    Rule rule;
    Source source;
    std::string record;   // the record's name; many_records for a finding about a member of many
    std::string path;     // the element in the record, e.g. `pin "A"`; empty for the record itself
    std::string message;  // names the record and the element
};

inline const std::string many_records = "*";

using Findings = std::vector<Finding>;
