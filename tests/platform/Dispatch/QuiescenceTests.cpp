// The manual clock waits for the queues: time does not move on while a block handed to a serial
// or the global queue is still running, however long it takes in real time. The real clock
// waits for nobody.
#include "DispatchFixture.h"

#include <Dispatch/DispatchQueue.h>

#include <atomic>
#include <cstdint>
#include <future>
#include <mutex>
#include <string>
#include <vector>

namespace {

using Quiescence = DispatchTest;

// Real work that takes a few milliseconds: long enough for an advance that did not wait to have
// moved time many times over.
std::uint64_t busyWork()
{
    std::uint64_t h = 1469598103934665603ull;
    for (int i = 0; i < 4'000'000; ++i)
        h = (h ^ static_cast<std::uint64_t>(i)) * 1099511628211ull;
    return h;
}

TEST_F(Quiescence, TimeWaitsForWorkHandedFromQueueToQueue)
{
    auto serial = DispatchQueue::make("quiescence");
    std::mutex lock;
    std::vector<std::pair<std::string, double>> seen;
    auto note = [&](const char* what) {
        std::lock_guard guard(lock);
        seen.emplace_back(what, Clock::now() - start);
    };
    std::atomic<std::uint64_t> sink { 0 };

    // serial -> global -> main -> serial after 0.1 s, each step slow in real time.
    serial->async([&] {
        sink += busyWork();
        note("serial");
        DispatchQueue::global()->async([&] {
            sink += busyWork();
            note("global");
            DispatchQueue::main()->async([&] {
                note("main");
                serial->asyncAfter(0.1, [&] {
                    sink += busyWork();
                    note("serial after 0.1");
                });
            });
        });
    });

    Clock::advance(1.0);
    std::vector<std::pair<std::string, double>> seenInAdvance;
    {
        std::lock_guard guard(lock);
        seenInAdvance = seen;
    }
    ASSERT_TRUE(Dispatch::runUntilIdle());
    seen = seenInAdvance;

    // Everything ran inside the advance, each at the time it was due.
    const std::vector<std::pair<std::string, double>> expected {
        { "serial", 0 }, { "global", 0 }, { "main", 0 }, { "serial after 0.1", 0.1 }
    };
    ASSERT_EQ(seen.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(seen[i].first, expected[i].first);
        EXPECT_NEAR(seen[i].second, expected[i].second, 1e-9) << seen[i].first;
    }
}

TEST_F(Quiescence, ASuspendedQueueDoesNotHoldTimeBack)
{
    auto serial = DispatchQueue::make("held");
    serial->suspend();
    std::atomic<bool> ran { false };
    serial->async([&] { ran = true; });

    Clock::advance(0.5);

    EXPECT_DOUBLE_EQ(Clock::now(), start + 0.5);
    EXPECT_FALSE(ran.load());
    serial->resume();
    ASSERT_TRUE(Dispatch::runUntil([&] { return ran.load(); }));
}

TEST_F(Quiescence, TheRealClockWaitsForNobody)
{
    auto serial = DispatchQueue::make("blocked");
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    std::atomic<bool> finished { false };
    serial->async([opened, &finished] {
        opened.wait();
        finished = true;
    });
    {
        Clock::setManual(false);
        Clock::advance(0.01); // returns although the block cannot end before the gate opens
        Clock::setManual(true);
    }
    EXPECT_FALSE(finished.load());
    gate.set_value();
    ASSERT_TRUE(Dispatch::runUntil([&] { return finished.load(); }));
}

} // namespace
