#pragma once

// complib-audit's exit statuses, the same for every command; callers rely on
// each value.
enum AuditStatus : int {
    audit_same = 0,          // diff: the documents are the same; check: nothing found
    audit_found = 1,         // diff: they differ; check: it found errors
    audit_usage = 64,        // wrong arguments
    audit_bad_input = 65,    // an input is not a complete complib-dump document of the expected mode
    audit_cannot_open = 66,  // an input cannot be opened
    audit_cannot_write = 74, // the report could not be written
    audit_stopped = 130,     // Ctrl-C or Ctrl-Break (Windows); a shell's status for a run that SIGINT ended
};
