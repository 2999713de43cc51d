/*
 * Supplies the process time either from the steady clock, counted from the first use of the state,
 * or from a stored manual value that starts at 0. advance leaves the work to the main loop, and
 * setManualNow is what moves the manual value.
 */
#include <Dispatch/Clock.h>
#include <Dispatch/MainLoop.h>

#include "ClockControl.h"
#include "Fatal.h"

#include <atomic>
#include <chrono>
#include <cmath>

namespace Clock {
namespace {

struct State {
    std::atomic<bool> manual { false };
    std::atomic<double> manualNow { 0.0 };
    std::chrono::steady_clock::time_point epoch = std::chrono::steady_clock::now();
};

State& state()
{
    // Never destroyed, so threads still running at process exit can read the clock.
    static State* shared = new State;
    return *shared;
}

} // namespace

double now()
{
    auto& s = state();
    if (s.manual.load(std::memory_order_acquire))
        return s.manualNow.load(std::memory_order_acquire);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - s.epoch).count();
}

bool isManual()
{
    return state().manual.load(std::memory_order_acquire);
}

void setManual(bool manual)
{
    state().manual.store(manual, std::memory_order_release);
}

void advance(double seconds)
{
    if (!MainLoop::isMainThread())
        Dispatch::detail::fatal("Clock::advance called off the main thread");
    // Negative, NaN or infinite steps become 0, which still calls the loop with the current time.
    if (!std::isfinite(seconds) || seconds < 0)
        seconds = 0;
    MainLoop::shared().advanceTo(now() + seconds);
}

namespace detail {

void setManualNow(double seconds)
{
    auto& s = state();
    // Manual time never goes back; an earlier or equal value is ignored.
    if (seconds > s.manualNow.load(std::memory_order_relaxed))
        s.manualNow.store(seconds, std::memory_order_release);
}

} // namespace detail
} // namespace Clock
