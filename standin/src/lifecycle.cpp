/*
 * Carries a database object from hand-out through load and enumeration to release, with each step
 * first poisoning the return buffers. State lives in the DatabaseObject: Loader may be called
 * once, and the enumerator is available only after it succeeded. An enumerator holds its own
 * cursor but reads the records and the call counter of its owner, so it is unusable once that
 * owner is released.
 */
#include "lifecycle.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "database_reader.h"
#include "environment.h"
#include "library.h"
#include "objects.h"
#include "return_buffers.h"
#include "trace.h"

namespace {

// HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)
constexpr long file_not_found = -2147024894;

void begin_call() {
    return_buffers().poison(ReturnBuffers::Keep::nothing);
}

// STANDIN_DBPTR: unset or empty, "<result>" or "<result>,null".
struct DatabaseGetterSetting {
    long result = 0;
    bool set_object = true;
};

// Read anew on each hand-out. For example, "-5,null" gives result -5 and no object, and "0" gives
// result 0 with an object.
DatabaseGetterSetting database_getter_setting() {
    const std::string value = environment_variable("STANDIN_DBPTR");
    if (value.empty()) {
        return {};
    }
    constexpr std::string_view null_suffix = ",null";
    std::string_view number = value;
    // The strict comparison demands at least one character before the suffix, so a bare ",null"
    // stays whole and fails the number parse below.
    const bool null = number.size() > null_suffix.size() &&
                      number.substr(number.size() - null_suffix.size()) == null_suffix;
    if (null) {
        number.remove_suffix(null_suffix.size());
    }
    int result = 0;
    const char* const end = number.data() + number.size();
    const auto [stop, error] = std::from_chars(number.data(), end, result);
    // The whole remainder must be a decimal int: "12x" stops early, and an out-of-range number
    // sets the error.
    if (error != std::errc{} || stop != end) {
        abort_stand_in("STANDIN_DBPTR must be <result> or <result>,null, not '" + value + "'");
    }
    return {result, !null};
}

}  // namespace

long hand_out_database(Export caller, void** database) {
    begin_call();
    checked_out(caller, database);
    const DatabaseGetterSetting setting = database_getter_setting();
    // With the null form the caller's pointer is left as it was, not overwritten with null.
    if (setting.set_object) {
        *database = &new_database_object();
    }
    return setting.result;
}

unsigned long release_database(Export caller, void* self) {
    begin_call();
    DatabaseObject& object = checked_database(caller, self, Needs::nothing);
    object.released = true;
    // Drops the loaded data, while the object itself stays in the registry so that later use of
    // its address is recognised.
    object.database = Database{};
    trace(std::string("Release ") + names_of(this_library).database_class);
    return 0;
}

long load_database(Export caller, void* self, const char* path, int flag) {
    begin_call();
    DatabaseObject& object = checked_database(caller, self, Needs::nothing);
    if (path == nullptr) {
        abort_call(caller, "null path");
    }
    // Traced before the check for a second call, so a rejected call still leaves its line.
    trace("Loader " + std::to_string(flag) + " " + path);
    if (object.loader_called) {
        abort_call(caller, "called a second time");
    }
    // Set before reading, so a failed load also uses up the one permitted call, and later getters
    // can tell a failed Loader from one never called.
    object.loader_called = true;
    std::optional<Database> database = read_database(path, this_library);
    if (!database) {
        return file_not_found;
    }
    object.database = std::move(*database);
    // Negative results are failures, as with any HRESULT. The database is stored even then, but
    // checks that need a load refuse it.
    object.loaded = object.database.loader_result >= 0;
    return object.database.loader_result;
}

long hand_out_enumerator(Export caller, void* self, void** enumerator) {
    begin_call();
    DatabaseObject& object = checked_database(caller, self);
    checked_out(caller, enumerator);
    if (!object.database.enumerator_null) {
        *enumerator = &new_enumerator_object(object);
    }
    return object.database.enumerator_result;
}

long next_record(Export caller, void* self, unsigned long count, int* id, unsigned long* fetched) {
    begin_call();
    EnumeratorObject& enumerator = checked_enumerator(caller, self);
    checked_out(caller, id);
    checked_out(caller, fetched);
    if (count != 1) {
        abort_call(caller, "count must be 1, not " + std::to_string(count));
    }
    // The enumerator check covers only the enumerator's own released flag, so the owner's has to
    // be tested here.
    DatabaseObject& owner = *enumerator.owner;
    if (owner.released) {
        abort_call(caller, "used after its database's Release");
    }
    const Database& database = owner.database;
    // Counts from 1 across all enumerators of this database, and scripted calls count too.
    const unsigned long call = ++owner.next_calls;
    if (!database.next_results.empty()) {
        const auto scripted = database.next_results.find(call);
        if (scripted != database.next_results.end()) {
            // A scripted result leaves the cursor and both out values alone, so the next
            // unscripted call continues with the id that was due.
            return scripted->second;
        }
    }
    RecordCursor& cursor = enumerator.cursor;
    // Steps over used-up and empty ranges, resetting the offset for each new one. Ranges 10 to 12
    // and 20 to 20 give 10, 11, 12, 20 on successive calls, then the end.
    for (; cursor.range < database.records.size(); ++cursor.range, cursor.offset = 0) {
        const IdRange range = database.records[cursor.range];
        if (cursor.offset < range.size()) {
            *id = static_cast<int>(range.first + cursor.offset++);
            *fetched = 1;
            return 0;
        }
    }
    *fetched = 0;
    // S_FALSE marks the end, and further calls repeat it because the cursor stays past the last
    // range.
    return 1;
}

unsigned long release_enumerator(Export caller, void* self) {
    begin_call();
    EnumeratorObject& enumerator = checked_enumerator(caller, self);
    // The owner is not consulted, so an enumerator can still be released after its database.
    enumerator.released = true;
    trace(std::string("Release ") + names_of(this_library).enumerator_class);
    return 0;
}
