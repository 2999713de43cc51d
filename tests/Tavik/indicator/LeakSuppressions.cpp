// fontconfig keeps its configuration and font cache for the life of the process and never frees
// them (system symbols and labels are drawn through it), so LeakSanitizer is told to ignore that
// library. Leaks anywhere else, ours included, are still reported. Unused in builds without
// sanitizers.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
