#pragma once

// complib-audit's exit statuses, the same for every command; callers rely on
// each value.
enum AuditStatus : int {
    audit_pass = 0,          // nothing that fails the run: no change (diff) or no error (check) that --fail-on counts
    audit_fail = 1,          // what --fail-on counts is there: a change (diff), an error (check)
    audit_usage = 64,        // wrong arguments
    audit_bad_input = 65,    // an input is not a complete complib-dump document of the expected mode
    audit_cannot_open = 66,  // an input cannot be opened
    audit_cannot_write = 74, // the report could not be written
    audit_stopped = 130,     // Ctrl-C or Ctrl-Break (Windows); a shell's status for a run that SIGINT ended
};
