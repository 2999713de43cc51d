#pragma once
// Private to Dispatch: the queue DispatchQueue::make() returns.
//
// Each serial queue has its own thread, which runs the queue's blocks one at a time in FIFO
// order. The thread holds the queue's shared state (its Core), not the queue object, so the
// object can go away while work remains: its destructor only marks the core closed, the thread
// finishes what is queued and exits (a queue released while suspended drops what it holds
// instead, since nobody is left to resume it). While a block runs, the thread holds the queue
// object strongly, as the device retains a queue while it executes.
#include <Dispatch/DispatchQueue.h>

#include <memory>
#include <string>

class SerialQueue final : public DispatchQueue {
public:
    struct Core;
    static Ref<SerialQueue> create(std::string label);
    explicit SerialQueue(std::shared_ptr<Core> core);
    ~SerialQueue() override;

    const std::string& label() const override;
    void async(Block block) override;
    void sync(Block block) override;
    void asyncAfter(double seconds, Block block) override;
    void suspend() override;
    void resume() override;
    bool isIdle() const override;

    // Every serial queue whose thread is still alive is idle. A queue whose object is gone
    // counts as busy until its thread has ended.
    static bool allIdle();
    // Every live serial queue is idle or suspended with no block running; otherwise false, with
    // the label of one that is busy in `busy` when given.
    static bool allQuiescent(std::string* busy = nullptr);
    // Serial queues whose thread is still alive.
    static int liveCount();

private:
    std::shared_ptr<Core> m_core;
};
