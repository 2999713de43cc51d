#pragma once
// Private to Dispatch: the concurrent queue DispatchQueue::global() returns, one per process.
//
// A fixed pool of real threads (two to four, by the machine's cores) takes blocks in FIFO order
// and runs them concurrently. sync() runs the block on the calling thread, as the device does
// for a concurrent queue, so it cannot starve the pool. suspend() and resume() have no effect on
// a global queue, as on the device.
#include <Dispatch/DispatchQueue.h>

#include <memory>
#include <string>

class GlobalQueue final : public DispatchQueue {
public:
    struct Pool;
    static const Ref<DispatchQueue>& shared();
    explicit GlobalQueue(Pool& pool);

    const std::string& label() const override;
    void async(Block block) override;
    void sync(Block block) override;
    void asyncAfter(double seconds, Block block) override;
    void suspend() override { }
    void resume() override { }
    bool isIdle() const override;

private:
    Pool& m_pool;
};
