// What each kind of queue is to its blocks: current(), the thread a block runs on, sync onto the
// main queue from another thread, and the global queue's concurrency.
#include "DispatchFixture.h"

#include <Dispatch/DispatchQueue.h>

#include <atomic>
#include <future>
#include <thread>

namespace {

using QueueContext = DispatchTest;

// Checks what current() reports from five places: the main thread itself, a serial block, a global
// block, a main-queue block and a bare std::thread that belongs to no queue.
TEST_F(QueueContext, CurrentNamesTheQueueRunningOnTheCallingThread)
{
    auto serial = DispatchQueue::make("context");
    auto main = DispatchQueue::main();
    auto global = DispatchQueue::global();
    // onPlainThread starts out as the main queue's pointer, so the nullptr expected at the end can
    // only come from the thread having stored it.
    std::atomic<DispatchQueue*> onSerial { nullptr }, onGlobal { nullptr }, onPlainThread { main.get() };
    DispatchQueue* onMainBlock = nullptr;
    std::atomic<bool> globalDone { false };

    EXPECT_EQ(DispatchQueue::current(), main.get()) << "the main thread is the main queue's";
    serial->sync([&] { onSerial = DispatchQueue::current(); });
    global->async([&] {
        onGlobal = DispatchQueue::current();
        // Stored after onGlobal, so once the wait below reads true here, onGlobal already has its
        // value.
        globalDone = true;
    });
    // onMainBlock needs no atomic: the block only runs when runUntil iterates the main loop, on
    // this same thread.
    main->async([&] { onMainBlock = DispatchQueue::current(); });
    std::thread([&] { onPlainThread = DispatchQueue::current(); }).join();
    ASSERT_TRUE(Dispatch::runUntil([&] { return globalDone.load() && onMainBlock; }));

    EXPECT_EQ(onSerial.load(), serial.get());
    EXPECT_EQ(onGlobal.load(), global.get());
    EXPECT_EQ(onMainBlock, main.get());
    EXPECT_EQ(onPlainThread.load(), nullptr);
    EXPECT_EQ(serial->label(), "context");
}

TEST_F(QueueContext, SyncOntoMainFromAnotherThreadWaitsForTheMainLoop)
{
    std::atomic<bool> ranOnMain { false }, returned { false };
    std::thread worker([&] {
        DispatchQueue::main()->sync([&] { ranOnMain = MainLoop::isMainThread(); });
        returned = true;
    });
    // The worker stays blocked in sync until the main loop runs its block, so the loop has to turn
    // before the join. Joining first would leave each thread waiting for the other.
    EXPECT_TRUE(Dispatch::runUntil([&] { return returned.load(); }));
    worker.join();
    EXPECT_TRUE(ranOnMain.load());
}

TEST_F(QueueContext, GlobalQueueRunsBlocksConcurrently)
{
    // Two blocks that each wait for the other can only both finish on two threads at once.
    std::promise<void> firstIn, secondIn;
    auto first = firstIn.get_future().share();
    auto second = secondIn.get_future().share();
    std::atomic<int> finished { 0 };
    auto global = DispatchQueue::global();
    // Each block holds its own copy of the shared_future it waits on. With a single thread the
    // first block would sit in wait(), the second would never call set_value(), and finished would
    // stay at 0 until the watchdog made runUntil return false.
    global->async([&, second] {
        firstIn.set_value();
        second.wait();
        ++finished;
    });
    global->async([&, first] {
        secondIn.set_value();
        first.wait();
        ++finished;
    });
    EXPECT_TRUE(Dispatch::runUntil([&] { return finished.load() == 2; }));
}

TEST_F(QueueContext, GlobalSyncRunsInlineOnTheCaller)
{
    bool onMainThread = false;
    DispatchQueue* current = nullptr;
    DispatchQueue::global()->sync([&] {
        onMainThread = MainLoop::isMainThread();
        current = DispatchQueue::current();
    });
    EXPECT_TRUE(onMainThread);
    EXPECT_EQ(current, DispatchQueue::global().get());
    EXPECT_EQ(DispatchQueue::current(), DispatchQueue::main().get()) << "restored after the block";
}

} // namespace
