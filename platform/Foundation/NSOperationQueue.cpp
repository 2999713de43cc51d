#include <Foundation/NSOperationQueue.h>

#include <Dispatch/MainLoop.h>

namespace {

// The private queue whose block runs on this thread.
thread_local NSOperationQueue* runningQueue = nullptr;

} // namespace

NSOperationQueue::NSOperationQueue()
    : NSOperationQueue(std::string("NSOperationQueue"))
{
}

NSOperationQueue::NSOperationQueue(std::string name)
    : m_name(std::move(name))
    , m_queue(DispatchQueue::make(m_name))
{
}

NSOperationQueue::NSOperationQueue(MainTag)
    : m_name("NSOperationQueue Main Queue")
    , m_queue(DispatchQueue::main())
    , m_isMain(true)
{
}

Ref<NSOperationQueue> NSOperationQueue::mainQueue()
{
    static const Ref<NSOperationQueue> queue = Ref<NSOperationQueue>(new NSOperationQueue(MainTag {}));
    return queue;
}

Ref<NSOperationQueue> NSOperationQueue::currentQueue()
{
    if (runningQueue)
        return ref(runningQueue);
    if (MainLoop::isMainThread())
        return mainQueue();
    return nullptr;
}

void NSOperationQueue::addOperationWithBlock(std::function<void()> block)
{
    if (!block)
        return;
    if (m_isMain) {
        m_queue->async(std::move(block));
        return;
    }
    // The block keeps the queue object alive until it has run, as a queued operation does.
    m_queue->async([self = ref(this), block = std::move(block)] {
        NSOperationQueue* outer = runningQueue;
        runningQueue = self.get();
        block();
        runningQueue = outer;
    });
}
