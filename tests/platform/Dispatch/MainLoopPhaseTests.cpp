// One iteration of the main loop: timers, then the main queue, then the before-waiting observers,
// and what a block posted from each phase sees.
#include "DispatchFixture.h"

#include <Dispatch/DispatchQueue.h>

#include <string>
#include <vector>

namespace {

// Observers cannot be removed, so the one this file adds records only while a test points it at
// a log.
std::vector<std::string>*& observedLog()
{
    static std::vector<std::string>* log = nullptr;
    return log;
}

void installObservers()
{
    static bool installed = [] {
        MainLoop::shared().addBeforeWaitingObserver([] {
            if (auto* log = observedLog())
                log->push_back("observer 1");
        });
        MainLoop::shared().addBeforeWaitingObserver([] {
            if (auto* log = observedLog())
                log->push_back("observer 2");
        });
        return true;
    }();
    (void)installed;
}

class MainLoopPhases : public DispatchTest {
protected:
    void SetUp() override
    {
        DispatchTest::SetUp();
        installObservers();
        observedLog() = &log;
    }
    void TearDown() override
    {
        observedLog() = nullptr;
        DispatchTest::TearDown();
    }
    std::vector<std::string> log;
};

TEST_F(MainLoopPhases, TimersThenMainQueueThenObserversInOneIteration)
{
    auto& loop = MainLoop::shared();
    // Posted first and scheduled second: the phase order, not the call order, decides.
    loop.post([&] { log.push_back("posted"); });
    loop.schedule(Clock::now(), [&] {
        log.push_back("timer");
        // Posted from phase 1: still before phase 2 begins, so it runs in this iteration.
        loop.post([&] { log.push_back("posted by timer"); });
    });

    loop.runOnce(false);

    EXPECT_EQ(log, (std::vector<std::string> { "timer", "posted", "posted by timer", "observer 1", "observer 2" }));
}

TEST_F(MainLoopPhases, BlocksPostedDuringTheDrainRunInTheNextIteration)
{
    auto& loop = MainLoop::shared();
    for (int i = 0; i < 3; ++i) {
        loop.post([&, i] {
            log.push_back("block " + std::to_string(i));
            loop.post([&, i] { log.push_back("follow-up " + std::to_string(i)); });
        });
    }

    loop.runOnce(false);
    EXPECT_EQ(log, (std::vector<std::string> { "block 0", "block 1", "block 2", "observer 1", "observer 2" }));
    EXPECT_FALSE(loop.isIdle());

    log.clear();
    loop.runOnce(false);
    EXPECT_EQ(log, (std::vector<std::string> { "follow-up 0", "follow-up 1", "follow-up 2", "observer 1", "observer 2" }));
    EXPECT_TRUE(loop.isIdle());
}

TEST_F(MainLoopPhases, TimerThatRearmsForNowFiresOncePerIteration)
{
    // A timer re-armed for "now" from its own block must wait for the next iteration, or it
    // would keep the main queue from ever running.
    auto& loop = MainLoop::shared();
    int fired = 0;
    std::function<void()> rearm = [&] {
        ++fired;
        if (fired < 3)
            loop.schedule(Clock::now(), rearm);
    };
    loop.schedule(Clock::now(), rearm);
    loop.post([&] { log.push_back("posted"); });

    loop.runOnce(false);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(log.front(), "posted");

    loop.runOnce(false);
    loop.runOnce(false);
    EXPECT_EQ(fired, 3);
}

TEST_F(MainLoopPhases, IsIdleReflectsPostsAndDueTimers)
{
    auto& loop = MainLoop::shared();
    EXPECT_TRUE(loop.isIdle());

    auto later = loop.schedule(Clock::now() + 1, [] { });
    EXPECT_NE(later, 0u) << "0 is never a timer id";
    EXPECT_TRUE(loop.isIdle()) << "a timer not yet due keeps the loop idle";
    EXPECT_DOUBLE_EQ(loop.nextDeadline(), start + 1);

    loop.post([] { });
    EXPECT_FALSE(loop.isIdle());
    loop.runOnce(false);
    EXPECT_TRUE(loop.isIdle());

    loop.cancel(later);
    EXPECT_LT(loop.nextDeadline(), 0);
}

TEST_F(MainLoopPhases, RunIteratesUntilStoppedFromAnyThread)
{
    auto& loop = MainLoop::shared();
    int iterationsWithWork = 0;
    // A stop() from another thread, delivered while run() sleeps between iterations.
    loop.post([&] {
        ++iterationsWithWork;
        DispatchQueue::global()->async([&loop] { loop.stop(); });
    });
    loop.run();
    EXPECT_EQ(iterationsWithWork, 1);

    // A block on the main queue may stop it too; the next run() starts afresh.
    loop.post([&] {
        ++iterationsWithWork;
        loop.stop();
    });
    loop.run();
    EXPECT_EQ(iterationsWithWork, 2);
}

} // namespace
