// Programming errors stop the process with a message that names what went wrong.
#include "DispatchFixture.h"

#include <Dispatch/DispatchQueue.h>

#include <stdexcept>
#include <thread>

namespace {

// GoogleTest runs suites whose names end in DeathTest before the others, so the suffix has an
// effect and should survive a rename.
class QueueMisuseDeathTest : public DispatchTest {
protected:
    void SetUp() override
    {
        // Queue threads exist in this process; a forked child must start afresh.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        DispatchTest::SetUp();
    }
};

TEST_F(QueueMisuseDeathTest, SyncOntoTheQueueOneIsOnNamesTheQueue)
{
    // In the threadsafe style the child process runs the test again from its start up to the death
    // statement, so it makes its own queue with its own thread.
    auto queue = DispatchQueue::make("session queue");
    EXPECT_DEATH(queue->sync([&] { queue->sync([] { }); }),
                 "sync on queue \"session queue\" from a block running on that queue would deadlock");
    EXPECT_DEATH(DispatchQueue::main()->sync([] { }),
                 "sync on the main queue \"com.apple.main-thread\" from the main thread would deadlock");
}

TEST_F(QueueMisuseDeathTest, ResumingMoreThanSuspendedStops)
{
    auto queue = DispatchQueue::make("session queue");
    // The count goes from 1 to 0 with the first resume, and the second has nothing left to undo.
    EXPECT_DEATH(
        {
            queue->suspend();
            queue->resume();
            queue->resume();
        },
        "resume of queue \"session queue\" that is not suspended");
}

TEST_F(QueueMisuseDeathTest, ABlockThatThrowsStops)
{
    // async only queues the block; the exception surfaces when runOnce runs it.
    EXPECT_DEATH(
        {
            DispatchQueue::main()->async([] { throw std::runtime_error("boom"); });
            MainLoop::shared().runOnce(false);
        },
        "a block on the main queue threw: boom");
    auto queue = DispatchQueue::make("thrower");
    // The condition is never true, so runUntil keeps the child alive while the queue's own thread
    // reaches the throw.
    EXPECT_DEATH(
        {
            queue->async([] { throw std::runtime_error("bang"); });
            Dispatch::runUntil([] { return false; });
        },
        "a block on queue \"thrower\" threw: bang");
}

TEST_F(QueueMisuseDeathTest, MainLoopAndClockStayOnTheMainThread)
{
    EXPECT_DEATH(std::thread([] { Clock::advance(1.0); }).join(), "Clock::advance called off the main thread");
    // The expected text names runUntil although runUntilIdle is called, so the message must keep
    // that name.
    EXPECT_DEATH(std::thread([] { Dispatch::runUntilIdle(); }).join(), "runUntil called off the main thread");
}

} // namespace
