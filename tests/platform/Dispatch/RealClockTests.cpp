// On the real clock, Clock::advance runs the main loop for that long: the loop sleeps until the
// next deadline and wakes early for work posted from another thread.
#include "DispatchFixture.h"

#include <Dispatch/DispatchQueue.h>

#include <atomic>

namespace {

// Every other test runs on the manual clock; this puts it back however the test ends.
struct RealClockScope {
    RealClockScope() { Clock::setManual(false); }
    ~RealClockScope() { Clock::setManual(true); }
};

using RealClock = DispatchTest;

TEST_F(RealClock, AdvanceRunsTheLoopForThatLong)
{
    double firedAfter = -1;
    bool posted = false;
    double advanced = 0;
    {
        RealClockScope real;
        const double began = Clock::now();
        MainLoop::shared().schedule(began + 0.02, [&] { firedAfter = Clock::now() - began; });
        DispatchQueue::global()->async([&] { DispatchQueue::main()->async([&] { posted = true; }); });
        Clock::advance(0.1);
        advanced = Clock::now() - began;
    }
    EXPECT_GE(firedAfter, 0.02);
    EXPECT_LT(firedAfter, 0.1) << "the timer fired during the advance, not after it";
    EXPECT_TRUE(posted) << "a post from another thread woke the loop";
    EXPECT_GE(advanced, 0.1);
}

} // namespace
