#pragma once
// A timer on the main run loop (process clock, seconds).
//
//  - The target is held strongly, as is the block (and what it captures), from creation until
//    the timer is invalidated or, for a one-shot timer, has fired; the run loop holds the timer
//    while it is scheduled. So a scheduled timer keeps its target alive.
//  - The selector is sent through the runtime: with a ':' it receives the timer
//    (Ref<NSTimer>), without one it takes nothing.
//  - A non-positive (or non-finite) interval is taken as 0.0001 s, as on the device.
//  - fireDate is on the process clock: creation time + interval, then for a repeating timer
//    each previous scheduled fire time + interval - not the time it actually ran. A run that
//    comes late (past one or more later fire times) fires once and skips the missed ones: the
//    next fire is the first scheduled time after now.
//  - A one-shot timer is still valid inside its own callback and invalid after it.
//  - invalidate() stops all future fires and releases target, block and user info; calling it
//    inside the timer's own callback is fine. fire() sends the message now without changing the
//    schedule (a one-shot timer is invalidated by it).
// Main thread only, except isValid(), which any thread may read.
#include <Foundation/NSRunLoop.h>
#include <ObjC/NSObject.h>

#include <atomic>
#include <cstdint>
#include <functional>

class NSTimer : public NSObject {
public:
    OBJC_CLASS(NSTimer, NSObject)

    using Block = std::function<void(const Ref<NSTimer>&)>;

    // A plain timer that is never scheduled and does nothing when fired; valid until invalidated.
    NSTimer();

    // Scheduled on the current run loop.
    static Ref<NSTimer> scheduledTimerWithTimeInterval(double interval, id target, SEL selector, Ref<NSObject> userInfo, bool repeats);
    static Ref<NSTimer> scheduledTimerWithTimeInterval(double interval, id target, std::string_view selector, Ref<NSObject> userInfo, bool repeats);
    static Ref<NSTimer> scheduledTimerWithTimeInterval(double interval, bool repeats, Block block);
    // Not scheduled: hand them to NSRunLoop::addTimer.
    static Ref<NSTimer> timerWithTimeInterval(double interval, id target, SEL selector, Ref<NSObject> userInfo, bool repeats);
    static Ref<NSTimer> timerWithTimeInterval(double interval, bool repeats, Block block);

    bool isValid() const { return m_valid.load(std::memory_order_acquire); }
    void invalidate();
    void fire();
    double fireDate() const { return m_fireDate; }
    // Moves the next fire (a date in the past fires at the loop's next timer phase).
    void setFireDate(double processTime);
    // The repeat interval; 0 for a one-shot timer.
    double timeInterval() const { return m_repeats ? m_interval : 0; }
    const Ref<NSObject>& userInfo() const { return m_userInfo; }

    // NSRunLoop's side of addTimer on the main loop.
    void scheduleOnMainLoop();

private:
    static Ref<NSTimer> create(double interval, bool repeats);
    void armMainLoop();
    void loopFired();
    void invoke();

    std::atomic<bool> m_valid { true };
    bool m_repeats = false;
    bool m_scheduled = false;
    double m_interval = 0;
    double m_fireDate = 0;
    std::uint64_t m_loopID = 0;
    Ref<NSObject> m_target;
    SEL m_selector = nullptr;
    bool m_selectorTakesTimer = false;
    Block m_block;
    Ref<NSObject> m_userInfo;
};
