// asyncAfter rides the main loop's timers: on the manual clock a delayed block reaches its queue
// only when Clock::advance passes its deadline, and the pending timer keeps the queue alive.
#include "DispatchFixture.h"

#include <Dispatch/DispatchQueue.h>

#include <atomic>
#include <vector>

namespace {

using AsyncAfter = DispatchTest;

TEST_F(AsyncAfter, SubmitsToEachKindOfQueueWhenTheClockPassesTheDelay)
{
    auto serial = DispatchQueue::make("delayed");
    std::vector<double> mainRanAt;
    std::atomic<bool> serialRan { false }, globalRan { false };

    DispatchQueue::main()->asyncAfter(2.0, [&] { mainRanAt.push_back(Clock::now() - start); });
    serial->asyncAfter(1.0, [&] { serialRan = true; });
    DispatchQueue::global()->asyncAfter(1.0, [&] { globalRan = true; });
    Weak<DispatchQueue> watch = serial;
    serial.reset(); // the pending timer holds the queue

    Clock::advance(0.5);
    // Nothing has been submitted yet, so every queue is idle with nothing run.
    ASSERT_TRUE(Dispatch::runUntilIdle());
    EXPECT_FALSE(serialRan.load());
    EXPECT_FALSE(globalRan.load());
    EXPECT_FALSE(watch.expired());

    Clock::advance(0.75);
    EXPECT_TRUE(Dispatch::runUntil([&] { return serialRan.load() && globalRan.load(); }));
    EXPECT_TRUE(mainRanAt.empty());

    Clock::advance(0.75);
    EXPECT_EQ(mainRanAt, std::vector<double> { 2.0 });
    EXPECT_TRUE(Dispatch::runUntil([&] { return watch.expired(); })) << "released once its work ran";
}

TEST_F(AsyncAfter, NonPositiveDelaySubmitsAtTheNextIteration)
{
    std::vector<int> ran;
    DispatchQueue::main()->asyncAfter(-3.0, [&] { ran.push_back(1); });
    DispatchQueue::main()->asyncAfter(0.0, [&] { ran.push_back(2); });
    EXPECT_TRUE(Dispatch::runUntil([&] { return ran.size() == 2; }));
    EXPECT_EQ(ran, (std::vector<int> { 1, 2 }));
    EXPECT_DOUBLE_EQ(Clock::now(), start);
}

} // namespace
