// Leak reports the fuzzers ignore: memory the system font library keeps for the process (its
// configuration, read on the first text laid out), which it never frees. A report is ignored only
// when that library is on the block's allocation stack; the fuzzers link this file, so their
// commands need no options.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
