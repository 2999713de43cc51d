// Waiting for conditions: runUntil iterates the main loop without moving the manual clock, sees
// what background queues deliver, and gives up after its watchdog; runUntilIdle waits for every
// queue.
#include "DispatchFixture.h"

#include <Dispatch/DispatchQueue.h>

#include <atomic>
#include <chrono>

namespace {

using RunUntil = DispatchTest;

TEST_F(RunUntil, WatchdogReturnsFalseWithoutMovingTheClock)
{
    bool timerFired = false;
    auto id = MainLoop::shared().schedule(start + 1.0, [&] { timerFired = true; });
    const auto began = std::chrono::steady_clock::now();

    EXPECT_FALSE(Dispatch::runUntil([] { return false; }, 0.05));

    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    EXPECT_GE(waited, 0.05);
    EXPECT_LT(waited, 5.0);
    EXPECT_DOUBLE_EQ(Clock::now(), start);
    EXPECT_FALSE(timerFired);
    MainLoop::shared().cancel(id);
}

TEST_F(RunUntil, SeesWhatABackgroundBlockPostsToMain)
{
    bool seen = false;
    bool onMain = false;
    DispatchQueue::global()->async([&] {
        DispatchQueue::main()->async([&] {
            onMain = MainLoop::isMainThread();
            seen = true;
        });
    });
    EXPECT_TRUE(Dispatch::runUntil([&] { return seen; }));
    EXPECT_TRUE(onMain);
}

TEST_F(RunUntil, IdleWaitsForWorkHoppingBetweenQueues)
{
    // main -> serial -> global -> main -> serial ..., a few rounds: idle only once it all ran.
    auto serial = DispatchQueue::make("hops");
    std::atomic<int> hops { 0 };
    std::function<void(int)> hop = [&](int left) {
        ++hops;
        if (left == 0)
            return;
        serial->async([&, left] {
            ++hops;
            DispatchQueue::global()->async([&, left] {
                ++hops;
                DispatchQueue::main()->async([&, left] { hop(left - 1); });
            });
        });
    };
    DispatchQueue::main()->async([&] { hop(5); });

    EXPECT_TRUE(Dispatch::runUntilIdle());
    EXPECT_EQ(hops.load(), 5 * 3 + 1);
}

TEST_F(RunUntil, IdleGivesUpWhileAQueueHoldsSuspendedWork)
{
    auto serial = DispatchQueue::make("held");
    std::atomic<bool> ran { false };
    serial->suspend();
    serial->async([&] { ran = true; });

    EXPECT_FALSE(Dispatch::runUntilIdle(0.05));

    serial->resume();
    EXPECT_TRUE(Dispatch::runUntilIdle());
    EXPECT_TRUE(ran.load());
}

} // namespace
