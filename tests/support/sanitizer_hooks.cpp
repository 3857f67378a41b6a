// Leak reports the test programs leave out under the leak checker: blocks the system's
// libraries lose on their own, which no call of ours can free.
//   fontconfig loses a block while parsing its configuration files, once a process, the
//   first time a font is looked up.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
