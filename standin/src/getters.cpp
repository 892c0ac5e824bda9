/*
 * Implements the getter bodies that the exports call, each in the same order: poison the buffers,
 * check the object, check the out pointers, then ask the loaded database. Texts, lists and pairs
 * are copied into the module's return buffers, while plain integers go straight to the caller. The
 * result code is returned as the database gives it, independently of whether a value was set.
 */
#include "getters.h"

#include "objects.h"
#include "return_buffers.h"

namespace {

// Poisoning comes before the object check, so even a call that then aborts has already overwritten
// the earlier answers.
const Database& begin_getter(Export caller, void* self,
                             ReturnBuffers::Keep keep = ReturnBuffers::Keep::nothing) {
    return_buffers().poison(keep);
    return checked_database(caller, self).database;
}

}  // namespace

long text_getter(Export caller, void* self, Method method, int id, const char** text) {
    const Database& database = begin_getter(caller, self);
    checked_out(caller, text);
    // The scratch lives until the function returns, so a reply that points into it is still valid
    // while it is copied.
    Scratch scratch;
    const TextReply reply = database.text(method, id, scratch);
    // Without a text the caller's pointer keeps its old value, whatever the result code says.
    if (reply.has_text) {
        *text = return_buffers().text(reply.text);
    }
    return reply.result;
}

long list_getter(Export caller, void* self, Method method, int id, const int** list, int* count) {
    const Database& database = begin_getter(caller, self);
    checked_out(caller, list);
    checked_out(caller, count);
    Scratch scratch;
    const ListReply reply = database.list(method, id, scratch);
    // Unlike the list pointer, the count is written even when there is no list.
    if (reply.has_list) {
        *list = return_buffers().list(reply.items);
    }
    *count = reply.count;
    return reply.result;
}

long int_getter(Export caller, void* self, Method method, int id, int* value) {
    // Callers read a pin's location after asking for its rotation.
    const ReturnBuffers::Keep keep = method == Method::GetPinRotation
                                         ? ReturnBuffers::Keep::pair
                                         : ReturnBuffers::Keep::nothing;
    // A kept pair stays marked as handed out, so the next call that keeps nothing poisons it.
    const Database& database = begin_getter(caller, self, keep);
    checked_out(caller, value);
    const IntReply reply = database.integer(method, id);
    if (reply.value) {
        *value = *reply.value;
    }
    return reply.result;
}

long pair_getter(Export caller, void* self, Method method, int id, const int** pair) {
    const Database& database = begin_getter(caller, self);
    checked_out(caller, pair);
    const PairReply reply = database.pair(method, id);
    if (reply.has_pair) {
        *pair = return_buffers().pair(reply.x, reply.y);
    }
    return reply.result;
}

long property_getter(Export caller, void* self, int id, int* registry_id, int* value_id) {
    const Database& database = begin_getter(caller, self);
    checked_out(caller, registry_id);
    checked_out(caller, value_id);
    const PropertyReply reply = database.property(id);
    // The two ids are independent: either can be missing and leaves its out value untouched.
    if (reply.registry_id) {
        *registry_id = *reply.registry_id;
    }
    if (reply.value_id) {
        *value_id = *reply.value_id;
    }
    return reply.result;
}

long base_unit_getter(Export caller, void* self, int* code) {
    const Database& database = begin_getter(caller, self);
    checked_out(caller, code);
    if (database.base_unit) {
        *code = *database.base_unit;
    }
    return database.base_unit_result;
}
