// fontconfig keeps its configuration and font cache for the life of the process and never frees
// them (a bare Pango program reports the same), so LeakSanitizer is told to ignore that library.
// Leaks anywhere else, ours included, are still reported. Unused in builds without sanitizers.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
