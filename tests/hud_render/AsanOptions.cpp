// Mesa's driver modules, unloaded at exit, leave small leaks without symbols to
// suppress them by; leak checking is off for the programs that open GL contexts.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
