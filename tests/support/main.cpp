// The test runner: every test binary runs on the manual clock, so time moves only when a test
// advances it.
#include <Dispatch/Clock.h>
#include <Dispatch/MainLoop.h>

#include <gtest/gtest.h>

// fontconfig and Pango keep their configuration and font caches for the life of the process and
// never free them, so LeakSanitizer is told to ignore those libraries; leaks anywhere else, ours
// included, are still reported. Unused in builds without sanitizers.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\nleak:libpango\n";
}

int main(int argc, char** argv)
{
    Clock::setManual(true);
    // The thread that runs the tests is the main thread.
    (void)MainLoop::shared();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
