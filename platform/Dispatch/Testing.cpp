#include <Dispatch/Clock.h>
#include <Dispatch/MainLoop.h>
#include <Dispatch/Testing.h>

#include "Activity.h"
#include "Fatal.h"
#include "GlobalQueue.h"
#include "SerialQueue.h"

#include <algorithm>
#include <chrono>

namespace Dispatch {
namespace {

// How long one wait lasts when nothing notifies: a condition can also change without a notify
// (a flag set by a thread that is not a queue), so it is re-checked at least this often.
constexpr double kLongestWait = 0.005;

} // namespace

bool runUntil(const std::function<bool()>& condition, double watchdogSeconds)
{
    if (!MainLoop::isMainThread())
        detail::fatal("Dispatch::runUntil called off the main thread");
    if (!(watchdogSeconds > 0))
        watchdogSeconds = 0;
    using Steady = std::chrono::steady_clock;
    const auto giveUp = Steady::now() + std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double>(watchdogSeconds));
    auto& loop = MainLoop::shared();
    for (;;) {
        if (condition())
            return true;
        const auto seen = detail::activityGeneration();
        loop.runOnce(false);
        if (condition())
            return true;
        const double remaining = std::chrono::duration<double>(giveUp - Steady::now()).count();
        if (remaining <= 0)
            return false;
        if (!loop.isIdle())
            continue;
        double wait = std::min(remaining, kLongestWait);
        if (!Clock::isManual()) {
            const double next = loop.nextDeadline();
            if (next >= 0)
                wait = std::min(wait, std::max(0.0, next - Clock::now()));
        }
        detail::waitForActivity(seen, wait);
    }
}

bool runUntilIdle(double watchdogSeconds)
{
    return runUntil(
        [] {
            // Idle only if nothing changed while we looked: every transition from idle to busy
            // (a post, a timer, a submit) and back (a block finishing) bumps the generation.
            const auto before = detail::activityGeneration();
            const bool idle = SerialQueue::allIdle() && GlobalQueue::shared()->isIdle() && MainLoop::shared().isIdle();
            return idle && detail::activityGeneration() == before;
        },
        watchdogSeconds);
}

namespace detail {

bool settle(double watchdogSeconds, std::string* busy)
{
    std::string stillBusy = "the main queue";
    const bool settled = runUntil(
        [&stillBusy] {
            const auto before = activityGeneration();
            if (!MainLoop::shared().isIdle()) {
                stillBusy = "the main queue";
                return false;
            }
            if (!GlobalQueue::shared()->isIdle()) {
                stillBusy = GlobalQueue::shared()->label();
                return false;
            }
            if (!SerialQueue::allQuiescent(&stillBusy))
                return false;
            return activityGeneration() == before;
        },
        watchdogSeconds);
    if (!settled && busy)
        *busy = stillBusy;
    return settled;
}

} // namespace detail

int liveSerialQueueCount()
{
    return SerialQueue::liveCount();
}

} // namespace Dispatch
