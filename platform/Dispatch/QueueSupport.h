#pragma once
// Private to Dispatch: pieces the three kinds of queue share.
#include <Dispatch/DispatchQueue.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

namespace Dispatch::detail {

// asyncAfter for every queue: a main-loop timer that holds the queue and the block, and submits
// the block to the queue when it fires.
void submitAfter(Ref<DispatchQueue> queue, double seconds, DispatchQueue::Block block);

// `"label"` in quotes, for messages.
std::string quoted(const std::string& label);

// A one-shot "the block has run" for sync(): the submitted wrapper signals, the caller waits.
class Completion {
public:
    void signal();
    void wait();

private:
    std::mutex m_lock;
    std::condition_variable m_done;
    bool m_signalled = false;
};

} // namespace Dispatch::detail
