/*
 * Hashes a name's bytes with XXH3, keeping only a view.
 */
#include "audit/check/grouping.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

HashedName::HashedName(std::string_view name) : hash(XXH3_64bits(name.data(), name.size())), text(name) {}
