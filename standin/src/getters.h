// The shared bodies of the getter exports: check the call, look the id up in
// the loaded database and hand the answer out the vendor's way.
#pragma once

#include "abort.h"
#include "methods.h"

long text_getter(Export caller, void* self, Method method, int id, const char** text);
long list_getter(Export caller, void* self, Method method, int id, const int** list, int* count);
long int_getter(Export caller, void* self, Method method, int id, int* value);
long pair_getter(Export caller, void* self, Method method, int id, const int** pair);
long property_getter(Export caller, void* self, int id, int* registry_id, int* value_id);
long base_unit_getter(Export caller, void* self, int* code);
