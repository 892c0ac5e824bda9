// What a rule found, before the report numbers and fingerprints it.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "audit/check/rules.h"

// The document a finding is in.
enum class Source : unsigned char { cells, parts };

struct Finding {
    // A constructor, not an aggregate's braces, so that the findings of no
    // pins need not name them.
    Finding(Rule rule, Source source, std::string record, std::string path, std::string message,
            std::vector<std::size_t> pins = {})
        : rule(rule), source(source), record(std::move(record)), path(std::move(path)), message(std::move(message)),
          pins(std::move(pins)) {}

    Rule rule;
    Source source;
    std::string record;   // the record's name; many_records for a finding about a member of many
    std::string path;     // the element in the record, e.g. `pin "A"`; empty for the record itself
    // Names the record and the element, each name a JSON string: it holds no
    // control byte but DEL and no format character, and every report writes
    // it as it is.
    std::string message;
    std::vector<std::size_t> pins;  // the cell's pins a cell rule's finding is about, by position from 1
};

inline const std::string many_records = "*";

using Findings = std::vector<Finding>;
