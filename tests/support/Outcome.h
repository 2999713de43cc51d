#pragma once
// What a completion handler saw: set once on whichever thread it ran, read on the main thread
// after waiting (running the main loop) for it.
#include <Dispatch/MainLoop.h>
#include <Dispatch/Testing.h>

#include <atomic>
#include <mutex>
#include <optional>

template<class T>
class Outcome {
public:
    void set(T value)
    {
        std::lock_guard guard(m_lock);
        m_value = std::move(value);
        m_onMainThread = MainLoop::isMainThread();
        ++m_count;
    }
    // False when it was never set within `seconds` of running the loop. Seen under the lock, so
    // the setter is out of `set` before the waiter may let the outcome go.
    bool wait(double seconds = 20)
    {
        return Dispatch::runUntil([this] {
            std::lock_guard guard(m_lock);
            return m_count.load() > 0;
        }, seconds);
    }
    T value()
    {
        std::lock_guard guard(m_lock);
        return *m_value;
    }
    // How many times it was set: a handler must run once.
    int count() const { return m_count.load(); }
    bool ranOnMainThread() const { return m_onMainThread.load(); }

private:
    std::mutex m_lock;
    std::optional<T> m_value;
    std::atomic<bool> m_onMainThread { false };
    std::atomic<int> m_count { 0 };
};
