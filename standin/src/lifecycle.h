// Handing out, loading, enumerating and releasing the vendor objects: the
// shared bodies of both modules' lifecycle exports.
#pragma once

#include "abort.h"

long hand_out_database(Export caller, void** database);
unsigned long release_database(Export caller, void* self);
long load_database(Export caller, void* self, const char* path, int flag);
long hand_out_enumerator(Export caller, void* self, void** enumerator);
long next_record(Export caller, void* self, unsigned long count, int* id, unsigned long* fetched);
unsigned long release_enumerator(Export caller, void* self);
