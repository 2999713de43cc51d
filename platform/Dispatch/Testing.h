#pragma once
// Waiting for conditions instead of sleeping, for tests and the scenario runner (main thread).
//
// runUntil: iterates the main loop (without moving the manual clock) until `condition` holds,
// giving background queues real time to deliver. Returns false - it never hangs - once
// `watchdogSeconds` of real time have passed. On the real clock it simply runs the loop.
//
// runUntilIdle: the same, until the main queue is empty, no timer is due now and every queue
// made with DispatchQueue::make() and the global queue are idle (a released serial queue counts
// until its thread has ended).
#include <functional>

namespace Dispatch {

bool runUntil(const std::function<bool()>& condition, double watchdogSeconds = 10.0);
bool runUntilIdle(double watchdogSeconds = 10.0);

// Serial queues whose thread is still running: a queue's thread ends once the queue object is
// gone and its work is done, so this falls back when queues are released (any thread).
int liveSerialQueueCount();

} // namespace Dispatch
