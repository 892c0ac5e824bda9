// Makes the library import the companion DLL, so that it loads only where
// the loader finds that DLL.
extern "C" __declspec(dllimport) int standin_companion_ready();

namespace {

const int companion_ready = standin_companion_ready();

}  // namespace
