#pragma once
// Private to Dispatch: one process-wide "something happened" signal for the waiting helpers of
// Testing.h. Every post to the main loop, every timer scheduled and every block a background
// queue finishes bumps a generation counter and wakes the waiters, so a test waiting for a
// condition sleeps only until the next piece of work lands, never for a fixed time.
#include <cstdint>
#include <string>

namespace Dispatch::detail {

std::uint64_t activityGeneration();
void notifyActivity();
// Returns once the generation differs from `seen`, or after `maxSeconds` of real time.
void waitForActivity(std::uint64_t seen, double maxSeconds);

// Main thread, manual clock: iterates the main loop without moving time until nothing is posted
// or due and every queue is quiescent (serial queues idle or suspended with nothing running, the
// global queue idle), all with no activity in between. Returns false after `watchdogSeconds` of
// real time, with the label of a queue still busy in `busy`.
bool settle(double watchdogSeconds, std::string* busy);

} // namespace Dispatch::detail
