// A library that says in the trace that it was loaded, and from where: a
// decoy that must never be loaded shows up at once.
#include "module_path.h"
#include "trace.h"

namespace {

const bool announced = [] {
    trace("load " + this_module_path());
    return true;
}();

}  // namespace
