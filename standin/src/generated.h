// Answers of the generate directives, computed from the id so that a huge
// generated library costs no memory. Ids outside the generated ranges get
// no answer here.
#pragma once

#include <optional>

#include "database.h"

std::optional<TextReply> generated_text(const Database& database, Method method, int id,
                                        Scratch& scratch);
std::optional<ListReply> generated_list(const Database& database, Method method, int id,
                                        Scratch& scratch);
std::optional<IntReply> generated_integer(const Database& database, Method method, int id);
std::optional<PairReply> generated_pair(const Database& database, Method method, int id);
std::optional<PropertyReply> generated_property(const Database& database, int id);
