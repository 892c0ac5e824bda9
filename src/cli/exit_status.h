#pragma once

// The process exit statuses; callers rely on each value.
enum ExitStatus : int {
    exit_complete = 0,
    exit_load_failed = 2,
    exit_null_database = 3,
    exit_no_enumerator = 4,
    exit_too_many_records = 6,
    exit_run_failure = 9,
    exit_usage = 64,
    exit_unverified_library = 65,
    exit_write_failed = 74,
};
