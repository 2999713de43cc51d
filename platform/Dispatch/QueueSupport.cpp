#include "CurrentQueue.h"
#include "QueueSupport.h"

#include <Dispatch/Clock.h>
#include <Dispatch/MainLoop.h>

namespace Dispatch::detail {
namespace {

thread_local DispatchQueue* t_current = nullptr;

} // namespace

CurrentQueueScope::CurrentQueueScope(DispatchQueue* queue)
    : m_previous(t_current)
{
    t_current = queue;
}

CurrentQueueScope::~CurrentQueueScope()
{
    t_current = m_previous;
}

DispatchQueue* currentQueueOnThisThread()
{
    return t_current;
}

void submitAfter(Ref<DispatchQueue> queue, double seconds, DispatchQueue::Block block)
{
    if (!(seconds > 0))
        seconds = 0;
    MainLoop::shared().schedule(Clock::now() + seconds, [queue = std::move(queue), block = std::move(block)]() mutable {
        // Handed over, not copied: from here the queue alone owns the block.
        queue->async(std::move(block));
    });
}

std::string quoted(const std::string& label)
{
    return "\"" + label + "\"";
}

void Completion::signal()
{
    // Notified under the lock: the waiter owns this object and may destroy it the moment it
    // sees the flag, so the signalling side must be done with it by then.
    std::lock_guard guard(m_lock);
    m_signalled = true;
    m_done.notify_all();
}

void Completion::wait()
{
    std::unique_lock guard(m_lock);
    m_done.wait(guard, [this] { return m_signalled; });
}

} // namespace Dispatch::detail
