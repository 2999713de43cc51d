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

// The media and text libraries we use from several threads (Cairo, Pango, fontconfig, FFmpeg)
// are thread-safe but built without ThreadSanitizer: their atomics are invisible to it, so what
// happens inside them is not reported. Races in our own code, and on our memory that those
// libraries touch from our frames, still are.
extern "C" const char* __tsan_default_suppressions()
{
    return "called_from_lib:libcairo.so\n"
           "called_from_lib:libpango-1.0.so\n"
           "called_from_lib:libpangocairo-1.0.so\n"
           "called_from_lib:libpangoft2-1.0.so\n"
           "called_from_lib:libfontconfig.so\n"
           "called_from_lib:libglib-2.0.so.0\n"
           "called_from_lib:libavcodec.so\n"
           "called_from_lib:libavformat.so\n"
           "called_from_lib:libavutil.so\n"
           "called_from_lib:libswscale.so\n"
           "race:libcairo.so\n"
           "race:libpango\n"
           "race:libfontconfig.so\n"
           "race:libavcodec.so\n"
           "race:libavutil.so\n"
           "mutex:libglib-2.0.so.0\n";
}

int main(int argc, char** argv)
{
    Clock::setManual(true);
    // The thread that runs the tests is the main thread.
    (void)MainLoop::shared();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
