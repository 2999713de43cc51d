/*
 * Runs submitted blocks concurrently on detached worker threads that share one pool. async appends
 * to the pending list and wakes one worker, which takes the oldest block and runs it unlocked;
 * sync skips the list and runs its block on the caller. Both paths count a block in running until
 * it finishes. The pool's lock guards that count and the list, so isIdle reads the two together.
 */
#include "GlobalQueue.h"

#include "Activity.h"
#include "CurrentQueue.h"
#include "Fatal.h"
#include "QueueSupport.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

struct GlobalQueue::Pool {
    const std::string label = "com.apple.root.default-qos";
    mutable std::mutex lock;
    std::condition_variable changed;
    std::deque<Block> pending;
    int running = 0;

    void work(DispatchQueue* queue)
    {
        std::unique_lock guard(lock);
        for (;;) {
            changed.wait(guard, [this] { return !pending.empty(); });
            Block block = std::move(pending.front());
            pending.pop_front();
            // Counted under the same lock hold as the removal, so isIdle cannot find the block in
            // neither place.
            ++running;
            guard.unlock();
            {
                Dispatch::detail::CurrentQueueScope scope(queue);
                Dispatch::detail::runBlock(block, "the global queue");
            }
            // The captures are destroyed with the lock released, since their destructors may
            // submit here again, and while the block still counts as running.
            block = nullptr;
            guard.lock();
            --running;
            Dispatch::detail::notifyActivity();
        }
    }
};

const Ref<DispatchQueue>& GlobalQueue::shared()
{
    // Neither the pool nor the queue is ever destroyed: their threads run until the process ends.
    static const Ref<DispatchQueue>* queue = [] {
        auto* pool = new Pool;
        auto* created = new Ref<DispatchQueue>(::make<GlobalQueue>(*pool));
        // hardware_concurrency() may return 0 when the count is unknown, which gives 2 threads; 16
        // gives 4.
        const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 2u, 4u);
        for (unsigned i = 0; i < threads; ++i)
            std::thread([pool, raw = created->get()] { pool->work(raw); }).detach();
        return created;
    }();
    return *queue;
}

GlobalQueue::GlobalQueue(Pool& pool)
    : m_pool(pool)
{
}

const std::string& GlobalQueue::label() const
{
    return m_pool.label;
}

void GlobalQueue::async(Block block)
{
    {
        std::lock_guard guard(m_pool.lock);
        m_pool.pending.push_back(std::move(block));
    }
    m_pool.changed.notify_one();
    Dispatch::detail::notifyActivity();
}

void GlobalQueue::sync(Block block)
{
    {
        std::lock_guard guard(m_pool.lock);
        ++m_pool.running;
    }
    {
        Dispatch::detail::CurrentQueueScope scope(this);
        Dispatch::detail::runBlock(block, "the global queue");
    }
    {
        std::lock_guard guard(m_pool.lock);
        --m_pool.running;
    }
    Dispatch::detail::notifyActivity();
}

void GlobalQueue::asyncAfter(double seconds, Block block)
{
    Dispatch::detail::submitAfter(shared(), seconds, std::move(block));
}

bool GlobalQueue::isIdle() const
{
    std::lock_guard guard(m_pool.lock);
    return m_pool.pending.empty() && m_pool.running == 0;
}
