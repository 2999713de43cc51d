/*
 * Implements timers that send a selector or call a block from the main loop. A timer is created
 * with its fire date, armed as a MainLoop item, and on firing computes its next date, runs the
 * callback and then rearms or invalidates itself. m_loopID is nonzero only while an item is
 * pending, and m_valid guards each entry point that could fire or reschedule.
 */
#include <Foundation/NSTimer.h>

#include <Dispatch/Clock.h>
#include <Dispatch/MainLoop.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr double minimumInterval = 0.0001;

double sanitized(double interval)
{
    return std::isfinite(interval) && interval > 0 ? interval : minimumInterval;
}

} // namespace

NSTimer::NSTimer() = default;

Ref<NSTimer> NSTimer::create(double interval, bool repeats)
{
    auto timer = make<NSTimer>();
    timer->m_interval = sanitized(interval);
    timer->m_repeats = repeats;
    timer->m_fireDate = Clock::now() + timer->m_interval;
    return timer;
}

Ref<NSTimer> NSTimer::timerWithTimeInterval(double interval, id target, SEL selector, Ref<NSObject> userInfo, bool repeats)
{
    auto timer = create(interval, repeats);
    timer->m_target = ref(target);
    // ref() giving null for a non-null target means no Ref owns it, so the timer could not keep it
    // alive; the process stops here instead of at a later fire.
    if (target && !timer->m_target) {
        std::fprintf(stderr, "Foundation: a timer's target must be owned by a Ref (selector %s)\n", sel_getName(selector));
        std::abort();
    }
    timer->m_selector = selector;
    timer->m_selectorTakesTimer = selector && NSStringFromSelector(selector).find(':') != std::string::npos;
    timer->m_userInfo = std::move(userInfo);
    return timer;
}

Ref<NSTimer> NSTimer::timerWithTimeInterval(double interval, bool repeats, Block block)
{
    auto timer = create(interval, repeats);
    timer->m_block = std::move(block);
    return timer;
}

Ref<NSTimer> NSTimer::scheduledTimerWithTimeInterval(double interval, id target, SEL selector, Ref<NSObject> userInfo, bool repeats)
{
    auto timer = timerWithTimeInterval(interval, target, selector, std::move(userInfo), repeats);
    NSRunLoop::currentRunLoop()->addTimer(timer, NSDefaultRunLoopMode);
    return timer;
}

Ref<NSTimer> NSTimer::scheduledTimerWithTimeInterval(double interval, id target, std::string_view selector, Ref<NSObject> userInfo, bool repeats)
{
    return scheduledTimerWithTimeInterval(interval, target, sel_registerName(selector), std::move(userInfo), repeats);
}

Ref<NSTimer> NSTimer::scheduledTimerWithTimeInterval(double interval, bool repeats, Block block)
{
    auto timer = timerWithTimeInterval(interval, repeats, std::move(block));
    NSRunLoop::currentRunLoop()->addTimer(timer, NSDefaultRunLoopMode);
    return timer;
}

void NSTimer::scheduleOnMainLoop()
{
    // A second addTimer must not create a second loop item, since m_loopID can track and cancel
    // only one.
    if (m_scheduled || !isValid())
        return;
    m_scheduled = true;
    armMainLoop();
}

void NSTimer::armMainLoop()
{
    // The loop's item owns the timer (and through it the target) until it fires or is cancelled.
    m_loopID = MainLoop::shared().schedule(m_fireDate, [self = ref(this)] { self->loopFired(); });
}

void NSTimer::setFireDate(double processTime)
{
    if (!isValid() || !std::isfinite(processTime))
        return;
    m_fireDate = processTime;
    // Without a pending item only the date is stored. That covers a timer not yet scheduled, and a
    // call from inside a repeating timer's callback, where loopFired arms with the new date
    // afterwards.
    if (m_loopID) {
        auto keep = ref(this); // cancelling drops the loop's reference
        MainLoop::shared().cancel(m_loopID);
        armMainLoop();
    }
}

void NSTimer::loopFired()
{
    // The loop has already used up this item, so the callback must not see its ID as something to
    // cancel.
    m_loopID = 0;
    if (!isValid())
        return;
    if (m_repeats) {
        double scheduled = m_fireDate;
        double now = Clock::now();
        double next = scheduled + m_interval;
        // Skips missed fires but stays on the original grid: scheduled at 10 with interval 1 and
        // now 13.5, 11 has passed, so next is 10 + 1 * (3 + 1) = 14. At exactly 13 the result is
        // also 14, strictly after now.
        if (next <= now)
            next = scheduled + m_interval * (std::floor((now - scheduled) / m_interval) + 1);
        // Stored before the callback runs, so a setFireDate made there overrides it.
        m_fireDate = next;
    }
    invoke();
    if (!isValid())
        return;
    if (m_repeats) {
        if (!m_loopID) // the callback may have moved the fire date itself
            armMainLoop();
    } else {
        invalidate();
    }
}

void NSTimer::invoke()
{
    // Local strong copies: the callback may invalidate this timer, which releases the members.
    auto self = ref(this);
    auto target = m_target;
    if (target && m_selector) {
        if (m_selectorTakesTimer)
            objc::msgSend<void, Ref<NSTimer>>(target.get(), m_selector, self);
        else
            objc::msgSend<void>(target.get(), m_selector);
    } else if (m_block) {
        auto block = m_block;
        block(self);
    }
}

void NSTimer::fire()
{
    if (!isValid())
        return;
    invoke();
    if (!m_repeats)
        invalidate();
}

void NSTimer::invalidate()
{
    // The exchange lets just one call do the cleanup; repeated calls return here.
    if (!m_valid.exchange(false, std::memory_order_acq_rel))
        return;
    // Cancelling drops the loop's reference, which may be the last one, while the members below
    // are still to be cleared.
    auto keep = ref(this);
    if (m_loopID) {
        MainLoop::shared().cancel(m_loopID);
        m_loopID = 0;
    }
    m_target.reset();
    m_block = nullptr;
    m_userInfo.reset();
}
