// Runs the rules over the documents, reading each once: the cell document
// first, keeping of it only the index of names the rules across records
// need, then the parts document.
#pragma once

#include "audit/check/report.h"
#include "document/reader.h"

#include <cstdint>

// Either reader may be null, not both. Raises DocumentError for a document
// that is not a whole one of its mode. `name_seed` seeds the hash of the
// index of names.
void run_rules(DocumentReader* cells, DocumentReader* parts, Report& report, std::uint64_t name_seed);
