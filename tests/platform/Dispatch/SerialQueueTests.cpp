// Serial queues: FIFO on one real thread, suspend/resume counting, sync, current(), and the
// thread's end once the queue object is released.
#include "DispatchFixture.h"

#include <Dispatch/DispatchQueue.h>

#include <atomic>
#include <future>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace {

using SerialQueueTest = DispatchTest;

// Four producers post 250 numbered blocks each. Every block records its producer and index, and
// the counters around that record show whether two blocks ever overlapped.
TEST_F(SerialQueueTest, KeepsEveryProducersOrderAndRunsOneBlockAtATime)
{
    auto queue = DispatchQueue::make("order");
    constexpr int producers = 4;
    constexpr int perProducer = 250;
    std::vector<std::pair<int, int>> seen; // touched only by the queue's blocks
    std::atomic<int> inFlight { 0 };
    std::atomic<int> mostInFlight { 0 };
    std::atomic<int> done { 0 };

    std::vector<std::thread> threads;
    for (int p = 0; p < producers; ++p) {
        threads.emplace_back([&, p] {
            for (int i = 0; i < perProducer; ++i) {
                queue->async([&, p, i] {
                    // Raised on entry and lowered on exit, so a block that overlapped another
                    // would read 2 here.
                    int now = ++inFlight;
                    int most = mostInFlight.load();
                    // Keeps the highest value seen. When the exchange fails, most is reloaded with
                    // the current maximum, so the loop ends either by storing now or by finding a
                    // maximum at least as large.
                    while (now > most && !mostInFlight.compare_exchange_weak(most, now)) { }
                    seen.emplace_back(p, i);
                    --inFlight;
                    // Comes last, so when the main thread reads 1000 every write to seen has
                    // happened and the vector can be read without a lock.
                    ++done;
                });
            }
        });
    }
    // Once joined, the producers have posted everything, but the blocks may still be running; the
    // wait below covers those.
    for (auto& thread : threads)
        thread.join();
    ASSERT_TRUE(Dispatch::runUntil([&] { return done.load() == producers * perProducer; }));

    EXPECT_EQ(mostInFlight.load(), 1);
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(producers * perProducer));
    // next[p] is the index due from producer p. Producers may interleave freely: (0,0), (1,0),
    // (0,1) passes, while (0,1) ahead of (0,0) fails because 1 is not the 0 expected.
    std::vector<int> next(producers, 0);
    for (auto [p, i] : seen) {
        ASSERT_EQ(i, next[p]) << "producer " << p << " out of order";
        ++next[p];
    }
}

TEST_F(SerialQueueTest, SuspendFinishesTheRunningBlockAndResumesCount)
{
    auto queue = DispatchQueue::make("suspended");
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    std::atomic<bool> inProgressStarted { false }, inProgressDone { false }, waiting { false };

    queue->async([&, opened] {
        inProgressStarted = true;
        opened.wait();
        inProgressDone = true;
    });
    // The first block must have started before the suspends. Otherwise they could hold it back
    // too, and opening the gate would not let it finish.
    ASSERT_TRUE(Dispatch::runUntil([&] { return inProgressStarted.load(); }));

    // Two suspends bring the count to 2, so the block posted next needs two resumes: 2 to 1 still
    // holds it, 1 to 0 lets it run.
    queue->suspend();
    queue->suspend();
    queue->async([&] { waiting = true; });
    gate.set_value();
    EXPECT_TRUE(Dispatch::runUntil([&] { return inProgressDone.load(); })) << "the block in progress finishes";

    // Proving that something does not run needs a bounded wait; the watchdog gives it 50 ms.
    EXPECT_FALSE(Dispatch::runUntil([&] { return waiting.load(); }, 0.05));
    EXPECT_FALSE(queue->isIdle()) << "suspended with work is not idle";

    queue->resume();
    EXPECT_FALSE(Dispatch::runUntil([&] { return waiting.load(); }, 0.05)) << "one resume for two suspends";

    queue->resume();
    EXPECT_TRUE(Dispatch::runUntil([&] { return waiting.load(); }));
    // Waited for separately, because waiting is set inside the block and the queue may still be
    // finishing that block when the flag is seen.
    EXPECT_TRUE(Dispatch::runUntil([&] { return queue->isIdle(); }));
}

TEST_F(SerialQueueTest, SyncRunsOnTheQueueAndReturnsAfterTheBlock)
{
    auto outer = DispatchQueue::make("outer");
    auto inner = DispatchQueue::make("inner");
    // Plain variables are enough here, since sync does not return until the block that writes them
    // has ended.
    DispatchQueue* ranOn = nullptr;
    DispatchQueue* innerRanOn = nullptr;
    std::thread::id outerThread;
    int value = 0;

    outer->sync([&] {
        ranOn = DispatchQueue::current();
        outerThread = std::this_thread::get_id();
        // A sync from one serial queue onto another is allowed: outer's thread waits while inner's
        // thread runs the block. Only a sync onto the queue one is already on would deadlock.
        inner->sync([&] {
            innerRanOn = DispatchQueue::current();
            value = 42;
        });
        // 42 + 1 gives the 43 checked below; had the inner sync returned early, the increment
        // could have been overwritten by 42.
        value += 1; // after inner's block, not before
    });

    EXPECT_EQ(value, 43);
    EXPECT_EQ(ranOn, outer.get());
    EXPECT_EQ(innerRanOn, inner.get());
    EXPECT_NE(outerThread, std::this_thread::get_id()) << "a serial queue runs on its own thread";
}

TEST_F(SerialQueueTest, ReleasedQueueFinishesItsWorkThenItsThreadEnds)
{
    // Later checks compare with this starting count, not with zero, so the test does not depend on
    // how many serial queues already exist.
    const int before = Dispatch::liveSerialQueueCount();
    auto queue = DispatchQueue::make("released");
    EXPECT_EQ(Dispatch::liveSerialQueueCount(), before + 1);

    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    std::atomic<int> ran { 0 };
    // The token tracks the life of the second block's captures: watch expires only when the block
    // itself has been destroyed, not merely run.
    auto token = std::make_shared<int>(0);
    Weak<int> watch = token;
    queue->async([opened, &ran] {
        opened.wait();
        ++ran;
    });
    // The only block that holds the token. Once the local reference is reset, its copy is the last
    // one.
    queue->async([token, &ran] { ++ran; });
    token.reset();

    queue.reset(); // the last reference, with work still queued
    // Opened only after the queue was released, so the first block cannot have finished by then
    // and the second must still have been queued behind it.
    gate.set_value();

    EXPECT_TRUE(Dispatch::runUntil([&] { return ran.load() == 2 && watch.expired() && Dispatch::liveSerialQueueCount() == before; }));
}

TEST_F(SerialQueueTest, LastReferenceDroppedByItsOwnBlockEndsTheThread)
{
    // The queue's destructor then runs on the queue's own thread: it must not wait for itself.
    const int before = Dispatch::liveSerialQueueCount();
    auto queue = DispatchQueue::make("self-owned");
    Weak<DispatchQueue> watch = queue;
    std::atomic<bool> ran { false };
    // The block's copy of the pointer keeps the queue alive after the local one is reset, until
    // the block itself is destroyed.
    queue->async([queue, &ran] { ran = true; });
    queue.reset();

    EXPECT_TRUE(Dispatch::runUntil([&] { return ran.load() && watch.expired() && Dispatch::liveSerialQueueCount() == before; }));
}

TEST_F(SerialQueueTest, ReleasedWhileSuspendedDropsItsBlocksUnrun)
{
    // Nobody is left to resume it: its blocks (and their captures) are released, the thread ends.
    const int before = Dispatch::liveSerialQueueCount();
    auto queue = DispatchQueue::make("abandoned");
    std::atomic<bool> ran { false };
    auto token = std::make_shared<int>(0);
    Weak<int> watch = token;
    // Suspending before posting makes sure the block never gets a chance to start.
    queue->suspend();
    queue->async([token, &ran] { ran = true; });
    token.reset();
    queue.reset();

    EXPECT_TRUE(Dispatch::runUntil([&] { return watch.expired() && Dispatch::liveSerialQueueCount() == before; }));
    // Read after the live count has dropped back, when the queue can no longer run anything, so
    // false here is final.
    EXPECT_FALSE(ran.load());
}

} // namespace
