/* A library with nothing but an export table: the fuzzer's smallest seeds,
   whose headers and exports fill most of their bytes. */
int __stdcall DllMainCRTStartup(void* module, unsigned long reason, void* reserved) {
    (void)module;
    (void)reason;
    (void)reserved;
    return 1;
}

void exported(void) {}
