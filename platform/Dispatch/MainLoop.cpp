#include <Dispatch/Clock.h>
#include <Dispatch/MainLoop.h>

#include "Activity.h"
#include "ClockControl.h"
#include "Fatal.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

namespace {

// How long one step of the manual clock waits for busy queues before it gives up and moves on
// (a block that never ends would otherwise stop time for good).
constexpr double kSettleWatchdogSeconds = 30.0;

// Timers are ordered by deadline, then by id; ids grow with every schedule(), so equal deadlines
// keep the order in which they were scheduled.
struct TimerKey {
    double deadline;
    MainLoop::TimerID id;
    bool operator<(const TimerKey& other) const
    {
        return deadline != other.deadline ? deadline < other.deadline : id < other.id;
    }
};

} // namespace

struct MainLoop::State {
    std::thread::id mainThread = std::this_thread::get_id();

    mutable std::mutex lock;
    std::condition_variable wake;
    // Bumped by everything that may end a wait (post, schedule, stop), under `lock`.
    std::uint64_t wakeups = 0;
    std::deque<Block> posted;
    std::map<TimerKey, Block> timers;
    std::unordered_map<TimerID, double> deadlineOf;
    TimerID nextID = 1;
    std::vector<std::shared_ptr<Block>> observers;
    std::atomic<bool> stopRequested { false };

    std::optional<double> earliestDeadline() const
    {
        if (timers.empty())
            return std::nullopt;
        return timers.begin()->first.deadline;
    }

    void bumpLocked() { ++wakeups; }

    std::atomic<WakeHandler> wakeHandler { nullptr };
    void wakeElsewhere()
    {
        if (WakeHandler handler = wakeHandler.load(); handler && std::this_thread::get_id() != mainThread)
            handler();
    }
};

MainLoop::MainLoop()
    : m_state(new State)
{
}

MainLoop& MainLoop::shared()
{
    // Never destroyed: background threads may still post while the process exits.
    static MainLoop* loop = new MainLoop;
    return *loop;
}

bool MainLoop::isMainThread()
{
    return shared().m_state->mainThread == std::this_thread::get_id();
}

void MainLoop::post(Block block)
{
    auto& s = *m_state;
    {
        std::lock_guard guard(s.lock);
        s.posted.push_back(std::move(block));
        s.bumpLocked();
    }
    s.wake.notify_all();
    s.wakeElsewhere();
    Dispatch::detail::notifyActivity();
}

MainLoop::TimerID MainLoop::schedule(double deadline, Block block)
{
    // The clock never reads below 0, so clamping changes no firing time; it keeps NaN out of the
    // ordering (a NaN deadline fires at the next iteration).
    if (!(deadline > 0))
        deadline = 0;
    auto& s = *m_state;
    TimerID id;
    {
        std::lock_guard guard(s.lock);
        id = s.nextID++;
        s.timers.emplace(TimerKey { deadline, id }, std::move(block));
        s.deadlineOf.emplace(id, deadline);
        s.bumpLocked();
    }
    s.wake.notify_all();
    s.wakeElsewhere();
    Dispatch::detail::notifyActivity();
    return id;
}

void MainLoop::cancel(TimerID id)
{
    auto& s = *m_state;
    // Destroyed after the lock is released: what it captures may post, schedule or cancel.
    Block doomed;
    {
        std::lock_guard guard(s.lock);
        auto found = s.deadlineOf.find(id);
        if (found == s.deadlineOf.end())
            return;
        auto timer = s.timers.find(TimerKey { found->second, id });
        doomed = std::move(timer->second);
        s.timers.erase(timer);
        s.deadlineOf.erase(found);
    }
}

void MainLoop::addBeforeWaitingObserver(Block observer)
{
    auto& s = *m_state;
    std::lock_guard guard(s.lock);
    s.observers.push_back(std::make_shared<Block>(std::move(observer)));
}

void MainLoop::runOnce(bool mayWait)
{
    if (!isMainThread())
        Dispatch::detail::fatal("MainLoop::runOnce called off the main thread");
    auto& s = *m_state;
    const double now = Clock::now();

    // 1. Timers due at `now`. Timers scheduled while this phase runs wait for the next
    //    iteration even when already due, so a timer that re-arms itself for "now" cannot
    //    starve the main queue.
    TimerID lastEligible;
    {
        std::lock_guard guard(s.lock);
        lastEligible = s.nextID - 1;
    }
    bool didWork = false;
    for (;;) {
        Block block;
        {
            std::lock_guard guard(s.lock);
            auto it = s.timers.begin();
            while (it != s.timers.end() && it->first.deadline <= now && it->first.id > lastEligible)
                ++it;
            if (it == s.timers.end() || it->first.deadline > now)
                break;
            block = std::move(it->second);
            s.deadlineOf.erase(it->first.id);
            s.timers.erase(it);
        }
        didWork = true;
        Dispatch::detail::runBlock(block, "a main-loop timer");
    }

    // 2. The main queue as it stood when this phase began.
    std::deque<Block> batch;
    {
        std::lock_guard guard(s.lock);
        batch.swap(s.posted);
    }
    didWork = didWork || !batch.empty();
    while (!batch.empty()) {
        Block block = std::move(batch.front());
        batch.pop_front();
        Dispatch::detail::runBlock(block, "the main queue");
    }

    // 3. Before-waiting observers.
    std::vector<std::shared_ptr<Block>> observers;
    {
        std::lock_guard guard(s.lock);
        observers = s.observers;
    }
    for (auto& observer : observers)
        Dispatch::detail::runBlock(*observer, "a before-waiting observer");

    // 4. Wait (real clock only), and only after an iteration that found nothing to do: whatever
    //    fired may have satisfied the caller, who decides whether to iterate again.
    if (!mayWait || didWork || Clock::isManual() || s.stopRequested.load())
        return;
    std::unique_lock guard(s.lock);
    if (!s.posted.empty())
        return;
    const std::uint64_t seen = s.wakeups;
    auto woken = [&] { return s.wakeups != seen || s.stopRequested.load(); };
    if (auto deadline = s.earliestDeadline()) {
        const double remaining = *deadline - Clock::now();
        if (remaining > 0)
            s.wake.wait_for(guard, std::chrono::duration<double>(remaining), woken);
    } else {
        s.wake.wait(guard, woken);
    }
}

void MainLoop::run()
{
    auto& s = *m_state;
    while (!s.stopRequested.load()) {
        runOnce(true);
        if (Clock::isManual()) {
            // Time does not move by itself here: sleep until work is posted or stop() is called.
            std::unique_lock guard(s.lock);
            const std::uint64_t seen = s.wakeups;
            if (s.posted.empty() && !s.stopRequested.load())
                s.wake.wait(guard, [&] { return s.wakeups != seen || s.stopRequested.load(); });
        }
    }
    s.stopRequested.store(false);
}

void MainLoop::stop()
{
    auto& s = *m_state;
    {
        std::lock_guard guard(s.lock);
        s.stopRequested.store(true);
        s.bumpLocked();
    }
    s.wake.notify_all();
    s.wakeElsewhere();
}

void MainLoop::setWakeHandler(WakeHandler handler) { m_state->wakeHandler.store(handler); }

double MainLoop::nextDeadline() const
{
    std::lock_guard guard(m_state->lock);
    return m_state->earliestDeadline().value_or(-1.0);
}

bool MainLoop::isIdle() const
{
    auto& s = *m_state;
    const double now = Clock::now();
    std::lock_guard guard(s.lock);
    if (!s.posted.empty())
        return false;
    auto deadline = s.earliestDeadline();
    return !deadline || *deadline > now;
}

void MainLoop::advanceTo(double until)
{
    if (!isMainThread())
        Dispatch::detail::fatal("MainLoop::advanceTo called off the main thread");
    if (!std::isfinite(until))
        return;

    if (!Clock::isManual()) {
        bool reached = false;
        schedule(until, [&reached] { reached = true; });
        while (!reached)
            runOnce(true);
        return;
    }

    // Time stands still until the work of this moment is done: iterations run until nothing is
    // posted or due and every background queue has finished what it was given, so blocks posted
    // by what fired, and the work they hand to other threads, all see the same now(). Only then
    // does time jump to the next deadline (which that work may have moved earlier).
    auto settle = [this] {
        // Every moment the clock stops at gets at least one turn of the loop, so the
        // before-waiting observers (layout and display) see it even when nothing else is due.
        runOnce(false);
        std::string busy;
        if (!Dispatch::detail::settle(kSettleWatchdogSeconds, &busy))
            std::fprintf(stderr, "Dispatch: the manual clock moves on while %s is still busy after %g s of real time\n",
                busy.c_str(), kSettleWatchdogSeconds);
    };
    for (;;) {
        settle();
        std::optional<double> next;
        {
            std::lock_guard guard(m_state->lock);
            next = m_state->earliestDeadline();
        }
        if (!next || *next > until)
            break;
        Clock::detail::setManualNow(*next);
    }
    if (Clock::now() < until) {
        Clock::detail::setManualNow(until);
        settle();
    }
}
