/*
 * Calls start_unattended before the run, whose status becomes the exit code.
 */
#include "cli/run.h"
#include "system/unattended.h"

int main(int argc, char** argv) {
    start_unattended();
    return run_complib_dump(argc, argv);
}
