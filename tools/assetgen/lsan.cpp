// Caches that fontconfig keeps for the life of the process are not our leaks (sanitizer builds).
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }
