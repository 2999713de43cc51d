#pragma once
// Private to Dispatch: one process-wide "something happened" signal for the waiting helpers of
// Testing.h. Every post to the main loop, every timer scheduled and every block a background
// queue finishes bumps a generation counter and wakes the waiters, so a test waiting for a
// condition sleeps only until the next piece of work lands, never for a fixed time.
#include <cstdint>

namespace Dispatch::detail {

std::uint64_t activityGeneration();
void notifyActivity();
// Returns once the generation differs from `seen`, or after `maxSeconds` of real time.
void waitForActivity(std::uint64_t seen, double maxSeconds);

} // namespace Dispatch::detail
