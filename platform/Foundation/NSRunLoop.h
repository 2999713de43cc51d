#pragma once
// The run loop, a façade over the main thread's MainLoop (Dispatch/MainLoop.h, where the model
// is written down). In brief, each iteration of the main run loop: (1) fires the timers that
// are due, in deadline order, ties in the order they were scheduled; (2) runs the main-queue
// blocks posted before that phase; (3) runs the before-waiting observers (layout, display,
// animation commit); (4) waits - on the manual clock time moves only through Clock::advance.
//
//  - mainRunLoop is the main thread's. currentRunLoop is the main one on the main thread; on
//    any other thread it is that thread's own loop, which nothing ever runs: timers added to it
//    are kept but never fire, as on a device thread that does not run its loop.
//  - Modes are accepted by name and not told apart: a timer fires in every mode.
//  - runForSeconds / runUntilDate run the main loop until that much process-clock time has
//    passed (on the manual clock: advance the clock by it, firing what falls due). Main
//    thread only; on another thread's loop they return at once.
#include <Foundation/NSDate.h>
#include <ObjC/NSObject.h>

#include <functional>
#include <string_view>
#include <vector>

class NSTimer;

inline constexpr const char* NSDefaultRunLoopMode = "kCFRunLoopDefaultMode";
inline constexpr const char* NSRunLoopCommonModes = "kCFRunLoopCommonModes";

class NSRunLoop : public NSObject {
public:
    OBJC_CLASS(NSRunLoop, NSObject)

    static Ref<NSRunLoop> mainRunLoop();
    static Ref<NSRunLoop> currentRunLoop();

    bool isMain() const { return m_main; }

    // Until MainLoop::stop() (main loop only).
    void run();
    void runForSeconds(double seconds);
    // The wall-clock distance to `limit` is run on the process clock.
    void runUntilDate(NSDate limit);
    // Schedules `timer` at its fire date. A timer already scheduled or invalidated is left as it is.
    void addTimer(const Ref<NSTimer>& timer, std::string_view mode);
    // Runs `block` on the main thread in the loop's next main-queue phase (main loop only).
    void performBlock(std::function<void()> block);

    explicit NSRunLoop(bool main);

private:
    bool m_main;
    std::vector<Ref<NSTimer>> m_parkedTimers; // timers of a loop that never runs
};
