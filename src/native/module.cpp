/*
 * Releases modules and vendor objects when their guards let go, and looks up exports by whole name
 * or by a decorated name built from class, method and suffix. An object's guard must let go before
 * the module's, because the release function it calls lives in that module.
 */
#include "native/module.h"

#include <stdexcept>

void ModuleGuard::reset(HMODULE module) noexcept {
    if (module_ != nullptr) {
        FreeLibrary(module_);
    }
    module_ = module;
}

void NativeObjectGuard::reset() noexcept {
    if (object_ != nullptr) {
        release_(object_);
        object_ = nullptr;
    }
}

std::string compose_member_export_name(const char* class_name, const char* method,
                                       const char* suffix) {
    // Class "CellDB" and method "GetName" give "?GetName@CellDB@@", which the suffix completes.
    std::string name = "?";
    name += method;
    name += '@';
    name += class_name;
    name += "@@";
    name += suffix;
    return name;
}

FARPROC MemberExportResolver::find(const char* method, const char* suffix) const {
    return GetProcAddress(module, compose_member_export_name(class_name, method, suffix).c_str());
}

FARPROC require_export(HMODULE module, const char* name) {
    FARPROC address = GetProcAddress(module, name);
    if (address == nullptr) {
        throw std::runtime_error(name);
    }
    return address;
}
