#include "cli/run.h"

int main(int argc, char** argv) {
    return run_complib_dump(argc, argv);
}
