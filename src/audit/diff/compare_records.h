// Compares two records of one name member by member, matching their pins,
// properties, symbols and symbol pins by name, and hands each difference to
// a sink: in NEW's order, then OLD's elements that NEW lacks.
#pragma once

#include <cstdint>

#include "audit/diff/change.h"
#include "document/document.h"

void compare_heads(const DocumentHead& old_head, const DocumentHead& new_head, ChangeSink& sink);

// `occurrence` counts the records of this name in the document, from 1.
void compare_cells(const Cell& old_cell, const Cell& new_cell, std::uint32_t occurrence, ChangeSink& sink);
void compare_parts(const Part& old_part, const Part& new_part, std::uint32_t occurrence, ChangeSink& sink);

// A record that only one of the documents has.
Change record_added(const std::string& name, std::uint32_t occurrence, std::int32_t id);
Change record_removed(const std::string& name, std::uint32_t occurrence, std::int32_t id);
