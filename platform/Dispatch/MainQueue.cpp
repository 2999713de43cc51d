/*
 * Forwards blocks to the main loop, which holds and runs them. sync and asyncAfter both end in
 * async: the first wraps the block and waits for its signal, the second goes through a loop timer.
 * Idleness is likewise the loop's answer.
 */
#include "MainQueue.h"

#include "Fatal.h"
#include "QueueSupport.h"

#include <Dispatch/MainLoop.h>

const Ref<DispatchQueue>& MainQueue::shared()
{
    // Never destroyed: other threads may still submit to it while the process exits.
    static const Ref<DispatchQueue>* queue = new Ref<DispatchQueue>(::make<MainQueue>());
    return *queue;
}

const std::string& MainQueue::label() const
{
    return m_label;
}

void MainQueue::async(Block block)
{
    MainLoop::shared().post(std::move(block));
}

void MainQueue::sync(Block block)
{
    if (MainLoop::isMainThread())
        Dispatch::detail::fatal("sync on the main queue " + Dispatch::detail::quoted(m_label) +
                                " from the main thread would deadlock");
    Dispatch::detail::Completion done;
    // Capturing by reference works because this frame stays in done.wait() until the wrapper has
    // signalled.
    async([&block, &done] {
        block();
        done.signal();
    });
    done.wait();
}

void MainQueue::asyncAfter(double seconds, Block block)
{
    Dispatch::detail::submitAfter(shared(), seconds, std::move(block));
}

void MainQueue::suspend()
{
    Dispatch::detail::fatal("the main queue " + Dispatch::detail::quoted(m_label) + " cannot be suspended");
}

void MainQueue::resume()
{
    Dispatch::detail::fatal("the main queue " + Dispatch::detail::quoted(m_label) + " cannot be resumed");
}

bool MainQueue::isIdle() const
{
    // A main-loop timer already due also makes this false, whichever queue it serves.
    return MainLoop::shared().isIdle();
}
