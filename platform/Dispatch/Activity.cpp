/*
 * Lets threads sleep until other threads report work, using a counter guarded by a mutex and a
 * condition variable. A waiter reads the generation, checks its own condition, then waits with
 * that number.
 */
#include "Activity.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace Dispatch::detail {
namespace {

struct Signal {
    std::mutex lock;
    std::condition_variable changed;
    std::uint64_t generation = 0;
};

Signal& signal()
{
    // Leaked on purpose: background threads may still notify while the process exits.
    static Signal* shared = new Signal;
    return *shared;
}

} // namespace

std::uint64_t activityGeneration()
{
    auto& s = signal();
    std::lock_guard guard(s.lock);
    return s.generation;
}

void notifyActivity()
{
    auto& s = signal();
    {
        std::lock_guard guard(s.lock);
        ++s.generation;
    }
    s.changed.notify_all();
}

void waitForActivity(std::uint64_t seen, double maxSeconds)
{
    // Written this way so that NaN also returns at once.
    if (!(maxSeconds > 0))
        return;
    auto& s = signal();
    std::unique_lock guard(s.lock);
    // A notification before the wait is not lost: with `seen` 7 and the counter already at 8, this
    // returns without sleeping. The predicate also absorbs spurious wakeups.
    s.changed.wait_for(guard, std::chrono::duration<double>(maxSeconds), [&] { return s.generation != seen; });
}

} // namespace Dispatch::detail
