#pragma once
// One clock per process, in seconds. Real (monotonic, starting near 0 at first use) in the
// window and in benchmarks; manual in tests and scenarios, where time moves only when the main
// thread calls Clock::advance(). Timers, delayed blocks and animations all read this clock, so a
// 15-second countdown or a 2-minute recording takes no real time in a test.
//
// Threads: now() may be read from any thread. setManual() is called once, before any work is
// scheduled. advance() is main-thread only.
namespace Clock {

double now();
bool isManual();
void setManual(bool manual);

// Manual clock only: moves time forward by `seconds`, stopping at each deadline that falls due
// on the way (timers, delayed main-queue blocks, animation completions) and running it with
// now() equal to its deadline, in deadline order, ties in the order they were scheduled. Work a
// fired item schedules inside the window runs too. Main-queue blocks posted meanwhile are
// drained at every stop, and time does not move on while work handed to a serial or the global
// queue is still running: each stop waits until every queue is quiescent (idle, or suspended
// with nothing running), so the same script gives the same result however fast the threads
// are. On the real clock it runs the main loop for that long and waits for nobody.
void advance(double seconds);

} // namespace Clock
