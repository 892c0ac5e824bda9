// Loading the vendor module, owning its objects and finding its exports.
#pragma once

#include <windows.h>

#include <string>

#include "native/interface.h"

// Sole owner of a loaded module; frees it once, and never a null handle.
class ModuleGuard {
public:
    explicit ModuleGuard(HMODULE module) noexcept : module_(module) {}
    ~ModuleGuard() { reset(); }
    ModuleGuard(const ModuleGuard&) = delete;
    ModuleGuard& operator=(const ModuleGuard&) = delete;

    HMODULE get() const noexcept { return module_; }
    explicit operator bool() const noexcept { return module_ != nullptr; }
    // Frees the module held, if any, and holds `module` instead.
    void reset(HMODULE module = nullptr) noexcept;

private:
    HMODULE module_;
};

// Sole owner of one vendor object together with its class's release export.
class NativeObjectGuard {
public:
    NativeObjectGuard(void* object, ReleaseFn release) noexcept
        : object_(object), release_(release) {}
    ~NativeObjectGuard() { reset(); }
    NativeObjectGuard(const NativeObjectGuard&) = delete;
    NativeObjectGuard& operator=(const NativeObjectGuard&) = delete;

    void* get() const noexcept { return object_; }
    void reset() noexcept;

private:
    void* object_;
    ReleaseFn release_;
};

// "?" method "@" class "@@" suffix
std::string compose_member_export_name(const char* class_name, const char* method,
                                       const char* suffix);

// An export's address as the function pointer type of its calling form.
template <typename Fn>
Fn export_as(FARPROC address) noexcept {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(address));
}

// Finds member exports of one vendor class; a missing export gives null.
struct MemberExportResolver {
    HMODULE module;
    const char* class_name;

    FARPROC find(const char* method, const char* suffix) const;

    template <typename Fn>
    Fn find_as(const char* method, const char* suffix) const {
        return export_as<Fn>(find(method, suffix));
    }
};

// Finds an export by its whole name; a missing export raises a runtime_error
// whose message is the name.
FARPROC require_export(HMODULE module, const char* name);

template <typename Fn>
Fn require_export_as(HMODULE module, const char* name) {
    return export_as<Fn>(require_export(module, name));
}
