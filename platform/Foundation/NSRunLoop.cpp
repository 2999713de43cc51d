/*
 * Passes run loop work to MainLoop when the object is the main loop, while a loop of another
 * thread only stores its timers. Running also requires the caller to be on the main thread. Timers
 * reach MainLoop through NSTimer::scheduleOnMainLoop, and blocks are posted directly.
 */
#include <Foundation/NSRunLoop.h>
#include <Foundation/NSTimer.h>

#include <Dispatch/Clock.h>
#include <Dispatch/MainLoop.h>

#include <algorithm>
#include <cmath>

NSRunLoop::NSRunLoop(bool main)
    : m_main(main)
{
}

Ref<NSRunLoop> NSRunLoop::mainRunLoop()
{
    static Ref<NSRunLoop>* shared = new Ref<NSRunLoop>(make<NSRunLoop>(true));
    return *shared;
}

Ref<NSRunLoop> NSRunLoop::currentRunLoop()
{
    if (MainLoop::isMainThread())
        return mainRunLoop();
    // Made at the thread's first call; this reference to it is dropped when the thread ends.
    thread_local Ref<NSRunLoop> own = make<NSRunLoop>(false);
    return own;
}

void NSRunLoop::run()
{
    if (m_main && MainLoop::isMainThread())
        MainLoop::shared().run();
}

void NSRunLoop::runForSeconds(double seconds)
{
    if (!m_main || !MainLoop::isMainThread())
        return;
    // NaN, infinities and negative spans become 0, which still advances the loop to the current
    // time.
    if (!std::isfinite(seconds) || seconds < 0)
        seconds = 0;
    MainLoop::shared().advanceTo(Clock::now() + seconds);
}

void NSRunLoop::runUntilDate(NSDate limit)
{
    runForSeconds(std::max(0.0, limit.timeIntervalSinceNow()));
}

void NSRunLoop::addTimer(const Ref<NSTimer>& timer, std::string_view)
{
    if (!timer)
        return;
    if (m_main)
        timer->scheduleOnMainLoop();
    else if (std::find(m_parkedTimers.begin(), m_parkedTimers.end(), timer) == m_parkedTimers.end())
        m_parkedTimers.push_back(timer);
}

void NSRunLoop::performBlock(std::function<void()> block)
{
    if (m_main)
        MainLoop::shared().post(std::move(block));
}
