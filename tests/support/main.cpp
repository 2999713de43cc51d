// The test runner: every test binary runs on the manual clock, so time moves only when a test
// advances it.
#include <Dispatch/Clock.h>
#include <Dispatch/MainLoop.h>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    Clock::setManual(true);
    // The thread that runs the tests is the main thread.
    (void)MainLoop::shared();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
