// A DLL that a stand-in variant imports, kept only in that variant's folder:
// the variant loads only where the loader searches the library's folder.
extern "C" __declspec(dllexport) int standin_companion_ready() {
    return 1;
}
