#include <Dispatch/DispatchQueue.h>
#include <Dispatch/MainLoop.h>

#include "CurrentQueue.h"
#include "GlobalQueue.h"
#include "MainQueue.h"
#include "SerialQueue.h"

Ref<DispatchQueue> DispatchQueue::main()
{
    return MainQueue::shared();
}

Ref<DispatchQueue> DispatchQueue::global()
{
    return GlobalQueue::shared();
}

Ref<DispatchQueue> DispatchQueue::make(std::string label)
{
    return SerialQueue::create(std::move(label));
}

DispatchQueue* DispatchQueue::current()
{
    if (auto* queue = Dispatch::detail::currentQueueOnThisThread())
        return queue;
    // The main thread runs nothing but the main queue's work (timers and posts alike).
    if (MainLoop::isMainThread())
        return MainQueue::shared().get();
    return nullptr;
}
