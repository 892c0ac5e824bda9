/*
 * Keeps one registry per object type and validates the raw pointers callers pass in by searching
 * it. Creation appends to a registry and nothing removes entries, so release is only a flag that
 * the lookup tests.
 */
#include "objects.h"

#include <memory>
#include <vector>

namespace {

// Each object has its own allocation, so a growing vector moves the owning pointers but not the
// objects whose addresses were handed out.
template <typename Object>
using Objects = std::vector<std::unique_ptr<Object>>;

Objects<DatabaseObject>& databases() {
    static Objects<DatabaseObject> objects;
    return objects;
}

Objects<EnumeratorObject>& enumerators() {
    static Objects<EnumeratorObject> objects;
    return objects;
}

// Compares addresses only: a bad pointer is never dereferenced.
template <typename Object>
Object& checked(const Objects<Object>& objects, Export caller, void* self) {
    for (const auto& object : objects) {
        if (object.get() == self) {
            if (object->released) {
                abort_call(caller, "object used after Release");
            }
            return *object;
        }
    }
    abort_call(caller, "bad object pointer");
}

}  // namespace

DatabaseObject& new_database_object() {
    return *databases().emplace_back(std::make_unique<DatabaseObject>());
}

EnumeratorObject& new_enumerator_object(DatabaseObject& owner) {
    auto enumerator = std::make_unique<EnumeratorObject>();
    // The plain pointer cannot dangle while the module runs normally, since database objects are
    // never removed.
    enumerator->owner = &owner;
    return *enumerators().emplace_back(std::move(enumerator));
}

DatabaseObject& checked_database(Export caller, void* self, Needs needs) {
    DatabaseObject& object = checked(databases(), caller, self);
    // Release is tested first, so a released database is reported as such and not as unloaded.
    if (needs == Needs::load && !object.loaded) {
        abort_call(caller, object.loader_called ? "called after Loader failed"
                                                : "called before Loader");
    }
    return object;
}

EnumeratorObject& checked_enumerator(Export caller, void* self) {
    return checked(enumerators(), caller, self);
}
