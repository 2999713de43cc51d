#pragma once
// The main thread's loop: the engine under NSRunLoop's main run loop and the main dispatch
// queue. One per process; the thread that first touches it is the main thread.
//
// An iteration, in order (libuv-style; "now" is read once at its start):
//   1. Timers: every scheduled item whose deadline <= now fires, in deadline order, ties in the
//      order they were scheduled. Items scheduled while this phase runs wait for the next
//      iteration, even when already due. Under Clock::advance each fires with Clock::now() = its
//      deadline (a deadline already past when it was scheduled fires at the current time).
//   2. Main queue: the blocks posted before this phase began are moved out and run in FIFO
//      order; blocks they post run in the next iteration.
//   3. Before-waiting observers, in the order they were added (layout, display, animation
//      commit: UIKit registers them).
//   4. Wait: on the real clock, when phases 1 and 2 found nothing to run, sleep until the next
//      deadline or a post; on the manual clock, return (time only moves through Clock::advance).
//
// post(), schedule(), cancel() and stop() may be called from any thread; everything they carry
// runs on the main thread. runOnce(), run() and advanceTo() are main-thread only (called from
// another thread they stop the process). No lock is held while a block runs. A scheduled item
// owns its block (and what the block captures) until it fires or is cancelled. A block that
// throws is a programming error and stops the process.
#include <cstdint>
#include <functional>

class MainLoop {
public:
    using Block = std::function<void()>;
    using TimerID = std::uint64_t;

    static MainLoop& shared();
    static bool isMainThread();

    void post(Block block);
    // Runs `block` at Clock::now() >= deadline (seconds on the process clock). The id is never 0.
    TimerID schedule(double deadline, Block block);
    // Cancels a scheduled item that has not fired; its block is destroyed. Unknown ids are ignored.
    void cancel(TimerID id);

    void addBeforeWaitingObserver(Block observer);

    // Called on the posting thread after post(), schedule() or stop() from a thread other than
    // the main one, so that a main thread waiting somewhere else (a window's event wait) can
    // wake and iterate. Null: none. Must be cheap and thread-safe.
    using WakeHandler = void (*)();
    void setWakeHandler(WakeHandler handler);

    // One iteration as above. `mayWait`: allow phase 4 to sleep (real clock only).
    void runOnce(bool mayWait);
    // Iterates until stop(), which may be called from any thread (a stop() before run() makes
    // it return at once). On the manual clock it sleeps between iterations until work is posted.
    void run();
    void stop();

    // The earliest pending deadline, or a negative value when none is scheduled.
    double nextDeadline() const;
    // True when no block is posted and no timer is due now.
    bool isIdle() const;

    // Manual clock: fires everything due up to `until`, as Clock::advance describes, waiting at
    // each stop for the queues to be quiescent, then leaves now() = `until` with the main queue
    // drained. Real clock: runs the loop until `until`.
    // A non-finite `until` is ignored.
    void advanceTo(double until);

private:
    MainLoop();
    struct State;
    State* m_state; // lives as long as the process
};
