/*
 * Samples the accelerometer through a chain of one-shot main-loop timers, each of which records a
 * sample, arms the next timer and queues the handler call. The manager and its callbacks share one
 * State guarded by a mutex, and the callbacks hold it weakly. Every start and stop raises a
 * generation number, and a timer or queued delivery carrying an older number does nothing.
 */
#include <CoreMotion/CMMotionManager.h>

#include <CoreMotion/ScriptedAccelerometer.h>
#include <Dispatch/Clock.h>
#include <Dispatch/MainLoop.h>
#include <UIKit/UIDeviceProfile.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <mutex>

namespace {
constexpr double minimumInterval = 0.01;
}

// Shared with the scheduled sample, which holds it weakly: a manager that is gone samples no more.
struct CMMotionManager::State {
    // Guards all the fields below. It is not recursive, so it must be free when scheduleNext or
    // the handler is called.
    std::mutex lock;
    double interval = 0.1;
    bool active = false;
    std::uint64_t generation = 0; // bumped by every start and stop; a sample of an older one is dropped
    MainLoop::TimerID timer = 0;
    Ref<NSOperationQueue> queue;
    CMAccelerometerHandler handler;
    // Stopping leaves this in place, so the last sample stays readable.
    Ref<CMAccelerometerData> latest;

    static void scheduleNext(const std::shared_ptr<State>& state, double deadline, std::uint64_t generation);
};

void CMMotionManager::State::scheduleNext(const std::shared_ptr<State>& state, double deadline, std::uint64_t generation)
{
    std::weak_ptr<State> weak = state;
    const MainLoop::TimerID id = MainLoop::shared().schedule(deadline, [weak, deadline, generation] {
        auto self = weak.lock();
        if (!self)
            return;
        Ref<NSOperationQueue> queue;
        CMAccelerometerHandler handler;
        Ref<CMAccelerometerData> data;
        double next = 0;
        {
            // This scope ends before scheduleNext, which takes the same lock. Queue and handler
            // are copied out so they can be used after unlocking.
            std::lock_guard guard(self->lock);
            if (!self->active || self->generation != generation)
                return;
            data = make<CMAccelerometerData>(ScriptedAccelerometer::sample(), Clock::now());
            self->latest = data;
            queue = self->queue;
            // With deadline 1.0 and interval 0.1, a callback running at 1.03 sets the next
            // deadline to 1.1. One running at 1.25 sets 1.25, so missed deadlines are skipped
            // rather than replayed as a burst.
            handler = self->handler;
            // Deadlines follow the interval from the previous deadline, so samples do not drift
            // when the loop runs late.
            next = std::max(deadline + self->interval, Clock::now());
        }
        scheduleNext(self, next, generation);
        // Both are null in pull mode, where storing `latest` is all that is needed.
        if (queue && handler) {
            queue->addOperationWithBlock([weak, generation, handler, data] {
                auto state = weak.lock();
                if (!state)
                    return;
                {
                    // Updates may have stopped or restarted since this block was queued, so the
                    // check is repeated. The lock is released before the handler runs, which lets
                    // the handler call back into the manager, even to stop it.
                    std::lock_guard guard(state->lock);
                    if (!state->active || state->generation != generation)
                        return;
                }
                handler(data, nullptr);
            });
        }
    });
    // A stop or restart may have come between scheduling and this lock. Storing the id then could
    // overwrite the newer chain's timer, so this one is cancelled instead.
    std::lock_guard guard(state->lock);
    if (state->generation == generation)
        state->timer = id;
    else
        MainLoop::shared().cancel(id);
}

CMMotionManager::CMMotionManager()
    : m_state(std::make_shared<State>())
{
}

CMMotionManager::~CMMotionManager()
{
    stopAccelerometerUpdates();
}

double CMMotionManager::accelerometerUpdateInterval() const
{
    std::lock_guard guard(m_state->lock);
    return m_state->interval;
}

void CMMotionManager::setAccelerometerUpdateInterval(double seconds)
{
    std::lock_guard guard(m_state->lock);
    // NaN and infinities leave the interval unchanged; 0.001 becomes 0.01.
    m_state->interval = std::isfinite(seconds) ? std::max(seconds, minimumInterval) : m_state->interval;
}

bool CMMotionManager::isAccelerometerAvailable() const
{
    return UIDeviceProfile::current().hasAccelerometer;
}

bool CMMotionManager::isAccelerometerActive() const
{
    std::lock_guard guard(m_state->lock);
    return m_state->active;
}

Ref<CMAccelerometerData> CMMotionManager::accelerometerData() const
{
    std::lock_guard guard(m_state->lock);
    return m_state->latest;
}

void CMMotionManager::startAccelerometerUpdates()
{
    startAccelerometerUpdatesToQueue(nullptr, nullptr);
}

void CMMotionManager::startAccelerometerUpdatesToQueue(const Ref<NSOperationQueue>& queue, CMAccelerometerHandler handler)
{
    // Comes before the availability check, so earlier updates end even when no new ones can start.
    stopAccelerometerUpdates();
    if (!isAccelerometerAvailable())
        return;
    double first = 0;
    std::uint64_t generation = 0;
    {
        std::lock_guard guard(m_state->lock);
        m_state->active = true;
        m_state->queue = queue;
        m_state->handler = std::move(handler);
        // Taken under the same lock as the handler and queue, so the new chain's number belongs to
        // exactly these.
        generation = ++m_state->generation;
        first = Clock::now() + m_state->interval;
    }
    State::scheduleNext(m_state, first, generation);
}

void CMMotionManager::stopAccelerometerUpdates()
{
    MainLoop::TimerID timer = 0;
    // Declared outside the locked scope so that it outlives the guard: destroying its captures may
    // run code that calls the manager, which would deadlock on the held mutex.
    CMAccelerometerHandler handler;
    {
        std::lock_guard guard(m_state->lock);
        m_state->active = false;
        ++m_state->generation;
        timer = std::exchange(m_state->timer, 0);
        handler = std::move(m_state->handler);
        // A moved-from std::function has an unspecified value, so it is cleared explicitly.
        m_state->handler = nullptr;
        m_state->queue = nullptr;
    }
    if (timer)
        MainLoop::shared().cancel(timer);
    // `handler` (and what it captured) is released here, outside the lock.
}
