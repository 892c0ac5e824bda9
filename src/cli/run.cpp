#include "cli/run.h"

#include <windows.h>

#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>

#include "cli/library_mode.h"
#include "dump_output/output.h"
#include "member_keys/member_keys.h"
#include "native/accessors.h"
#include "native/interface.h"
#include "native/library_digest.h"
#include "native/library_file.h"
#include "native/library_load.h"
#include "native/module.h"
#include "native/pinned_digest.h"
#include "system/command_line.h"

namespace {

constexpr unsigned max_record_count = 100000;

void write_base_unit(const DumpContext& context) {
    const auto get_base_unit = require_export_as<UnitGetterFn>(context.module, cell_export::base_unit);
    int code = -1;
    const NativeResult result = get_base_unit(context.database, &code);
    write_piece<KeyPiece<',', member_key::base_unit_hr>>();
    write_number(result);
    write_piece<KeyPiece<',', member_key::base_unit_code>>();
    write_number(code);
}

ExitStatus report_write_failure() {
    std::fprintf(stderr, "write failed: standard output\n");
    return exit_write_failed;
}

// The document is complete; a stream that could not take it is no success.
ExitStatus finish_document() {
    return flush_output() ? exit_complete : report_write_failure();
}

ExitStatus walk_records(const LibraryMode& mode, const DumpContext& context, void* enumerator,
                        StepFn step, TextGetterFn record_name) {
    write_piece<KeyPiece<'{', member_key::mode, '"'>>();
    write_text(mode.word);
    write_char('"');
    if (mode.writes_base_unit) {
        write_base_unit(context);
    }
    write_piece<KeyPiece<',', member_key::records, '['>>();

    unsigned record_count = 0;
    for (;;) {
        int id = -1;
        unsigned long fetched = 0;
        require_success(step(enumerator, 1, &id, &fetched));
        if (fetched == 0) {
            write_char(']');
            write_piece<KeyPiece<',', member_key::count>>();
            write_number(record_count);
            write_char('}');
            write_line_end();
            return finish_document();
        }
        if (++record_count > max_record_count) {
            flush_output();
            return exit_too_many_records;
        }

        const char* name = nullptr;
        require_success(record_name(context.database, id, &name));
        if (record_count > 1) {
            write_char(',');
        }
        write_piece<KeyPiece<'{', member_key::id>>();
        write_number(id);
        write_piece<KeyPiece<',', member_key::name>>();
        write_json_string(name);
        mode.write_body(context, id);
        write_char('}');
    }
}

ExitStatus report_unverified_library() {
    std::fprintf(stderr,
                 "Unverified DLL ABI: SHA256 does not match the validated EE7.9.5 library.\n");
    return exit_unverified_library;
}

// Opens the library in the folder when the tool holds a pin for it.
FileHandle open_pinned_library(const NativeLibrary& library, const char* directory,
                               char (&pinned_digest)[digest_text_size]) {
    if (!read_pinned_digest(nullptr, library, pinned_digest)) {
        return FileHandle(INVALID_HANDLE_VALUE);
    }
    std::string full;
    return open_library_file(compose_library_path(directory, library), full);
}

// From the bound exports to the end of the walk. The enumerator and the
// database object are released, in that order, on every way out.
ExitStatus dump_library(const LibraryMode& mode, HMODULE module, const char* database_path) {
    const NativeLibrary& library = *mode.library;
    const MemberExportResolver resolver{module, library.class_name};
    const auto release = resolver.find_as<ReleaseFn>(release_method, release_suffix);
    const auto loader = resolver.find_as<LoaderFn>(loader_method, loader_suffix);
    if (release == nullptr || loader == nullptr) {
        throw std::runtime_error("Missing required exports");
    }

    const auto get_database = require_export_as<DatabaseObjectFn>(module, library.database_export);
    void* database_object = nullptr;
    require_success(get_database(&database_object));
    // Held only now: an object that came with a failing result is never released.
    NativeObjectGuard database(database_object, release);
    if (database_object == nullptr) {
        return exit_null_database;
    }
    require_success(loader(database_object, database_path, 0));

    const auto get_enumerator =
        resolver.find_as<EnumeratorGetterFn>(library.enumerator_getter, enumerator_getter_suffix);
    const auto step = require_export_as<StepFn>(module, library.step_export);
    const auto release_enumerator = require_export_as<ReleaseFn>(module, library.enumerator_release_export);
    if (get_enumerator == nullptr) {
        throw std::runtime_error("Missing enumerator export");
    }
    void* enumerator_object = nullptr;
    require_success(get_enumerator(database_object, &enumerator_object));
    NativeObjectGuard enumerator(enumerator_object, release_enumerator);

    const auto record_name = resolver.find_as<TextGetterFn>(library.record_name_getter, text_getter_suffix);
    if (enumerator_object == nullptr || record_name == nullptr) {
        return exit_no_enumerator;
    }
    return walk_records(mode, DumpContext{module, database_object}, enumerator_object, step,
                        record_name);
}

}  // namespace

ExitStatus run_complib_dump(int argc, const char* const* argv, LibraryLoader map_library) {
    if (argc != 4) {
        return exit_usage;
    }
    // Before the mode word too: a look-alike of "cell" reaches argv as "cell".
    if (const int position = first_inexact_argument()) {
        std::fprintf(stderr, "%s\n", inexact_argument_message(position).c_str());
        return exit_usage;
    }
    const LibraryMode* mode = find_library_mode(argv[1]);
    if (mode == nullptr) {
        return exit_usage;
    }
    const char* directory = argv[2];
    const char* database_path = argv[3];

    // The exports are called by their decorated names with a fixed argument
    // layout: only the validated build of the library may be loaded. The
    // path is resolved once, when the file is opened; the handle keeps the
    // file as it was checked, and the loader is given that file by its final
    // path, a link in the path switched meanwhile or not.
    char pinned_digest[digest_text_size];
    FileHandle library_file = open_pinned_library(*mode->library, directory, pinned_digest);
    if (!library_file || !verify_library_digest(library_file.get(), pinned_digest)) {
        return report_unverified_library();
    }
    ModuleGuard module(nullptr);
    const LibraryLoad load = load_held_library(library_file.get(), module, map_library);
    library_file.reset();
    if (load == LibraryLoad::not_the_held_file) {
        return report_unverified_library();
    }
    if (load != LibraryLoad::loaded) {
        return exit_load_failed;
    }
    open_document_output();
    try {
        return dump_library(*mode, module.get(), database_path);
    } catch (const WriteFailure&) {
        // The first failure decides: nothing more is written.
        return report_write_failure();
    } catch (const std::exception& failure) {
        // The vendor objects are released by now; the module goes after the message.
        flush_output();
        std::fprintf(stderr, "read failed: %s\n", failure.what());
        return exit_run_failure;
    }
}
