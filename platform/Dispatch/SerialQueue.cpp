#include "SerialQueue.h"

#include "Activity.h"
#include "CurrentQueue.h"
#include "Fatal.h"
#include "QueueSupport.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <thread>

struct SerialQueue::Core {
    explicit Core(std::string label)
        : label(std::move(label))
    {
    }

    const std::string label;
    mutable std::mutex lock;
    std::condition_variable changed;
    std::deque<Block> pending;
    int suspendCount = 0;
    bool running = false;
    bool closed = false; // the queue object is gone
    Weak<SerialQueue> queue;

    // A closed core is never idle: its thread is still winding down and leaves the live set
    // (and notifies) as its last act.
    bool isIdle() const
    {
        std::lock_guard guard(lock);
        return pending.empty() && !running && !closed;
    }

    // Nothing can happen on this queue until someone else acts: idle, or suspended with no block
    // running (its queued blocks wait for a resume).
    bool isQuiescent() const
    {
        std::lock_guard guard(lock);
        if (running)
            return false;
        if (suspendCount > 0)
            return true;
        return pending.empty() && !closed;
    }

    static void work(std::shared_ptr<Core> core);
};

namespace {

// The cores whose thread is alive. A core leaves the set before its thread drops it, so every
// pointer here is valid while `lock` is held.
struct LiveCores {
    std::mutex lock;
    std::set<SerialQueue::Core*> cores;
};

LiveCores& liveCores()
{
    static LiveCores* shared = new LiveCores;
    return *shared;
}

} // namespace

void SerialQueue::Core::work(std::shared_ptr<Core> core)
{
    const std::string where = "queue " + Dispatch::detail::quoted(core->label);
    std::unique_lock guard(core->lock);
    for (;;) {
        core->changed.wait(guard, [&] { return core->closed || (!core->pending.empty() && core->suspendCount == 0); });
        if (core->pending.empty() || core->suspendCount > 0)
            break; // closed, with nothing it may run
        Block block = std::move(core->pending.front());
        core->pending.pop_front();
        core->running = true;
        Ref<SerialQueue> queue = core->queue.lock();
        guard.unlock();
        {
            Dispatch::detail::CurrentQueueScope scope(queue.get());
            Dispatch::detail::runBlock(block, where);
        }
        // Released outside the lock: the captures, then the queue (which may be its last
        // reference; its destructor takes the lock to close the core).
        block = nullptr;
        queue.reset();
        guard.lock();
        core->running = false;
        Dispatch::detail::notifyActivity();
    }
    std::deque<Block> dropped;
    dropped.swap(core->pending);
    guard.unlock();
    dropped.clear();
    {
        auto& live = liveCores();
        std::lock_guard liveGuard(live.lock);
        live.cores.erase(core.get());
    }
    Dispatch::detail::notifyActivity();
}

Ref<SerialQueue> SerialQueue::create(std::string label)
{
    auto core = std::make_shared<Core>(std::move(label));
    auto queue = ::make<SerialQueue>(core);
    core->queue = queue;
    {
        auto& live = liveCores();
        std::lock_guard guard(live.lock);
        live.cores.insert(core.get());
    }
    std::thread(&Core::work, core).detach();
    return queue;
}

SerialQueue::SerialQueue(std::shared_ptr<Core> core)
    : m_core(std::move(core))
{
}

SerialQueue::~SerialQueue()
{
    {
        std::lock_guard guard(m_core->lock);
        m_core->closed = true;
    }
    m_core->changed.notify_all();
}

const std::string& SerialQueue::label() const
{
    return m_core->label;
}

void SerialQueue::async(Block block)
{
    {
        std::lock_guard guard(m_core->lock);
        m_core->pending.push_back(std::move(block));
    }
    m_core->changed.notify_all();
    Dispatch::detail::notifyActivity();
}

void SerialQueue::sync(Block block)
{
    if (DispatchQueue::current() == this)
        Dispatch::detail::fatal("sync on queue " + Dispatch::detail::quoted(label()) +
                                " from a block running on that queue would deadlock");
    Dispatch::detail::Completion done;
    async([&block, &done] {
        block();
        done.signal();
    });
    done.wait();
}

void SerialQueue::asyncAfter(double seconds, Block block)
{
    Dispatch::detail::submitAfter(ref(this), seconds, std::move(block));
}

void SerialQueue::suspend()
{
    std::lock_guard guard(m_core->lock);
    ++m_core->suspendCount;
}

void SerialQueue::resume()
{
    {
        std::lock_guard guard(m_core->lock);
        if (m_core->suspendCount == 0)
            Dispatch::detail::fatal("resume of queue " + Dispatch::detail::quoted(m_core->label) +
                                    " that is not suspended (more resumes than suspends)");
        --m_core->suspendCount;
    }
    m_core->changed.notify_all();
}

bool SerialQueue::isIdle() const
{
    return m_core->isIdle();
}

bool SerialQueue::allIdle()
{
    auto& live = liveCores();
    std::lock_guard guard(live.lock);
    for (auto* core : live.cores) {
        if (!core->isIdle())
            return false;
    }
    return true;
}

bool SerialQueue::allQuiescent(std::string* busy)
{
    auto& live = liveCores();
    std::lock_guard guard(live.lock);
    for (auto* core : live.cores) {
        if (!core->isQuiescent()) {
            if (busy)
                *busy = core->label;
            return false;
        }
    }
    return true;
}

int SerialQueue::liveCount()
{
    auto& live = liveCores();
    std::lock_guard guard(live.lock);
    return static_cast<int>(live.cores.size());
}
