#pragma once
// Private to Dispatch: the queue DispatchQueue::main() returns. Its blocks are the main loop's
// posted blocks (phase 2 of an iteration, see MainLoop.h); it has no thread of its own.
// The main queue cannot be suspended here: suspend() and resume() stop the process.
#include <Dispatch/DispatchQueue.h>

#include <string>

class MainQueue final : public DispatchQueue {
public:
    static const Ref<DispatchQueue>& shared();

    const std::string& label() const override;
    void async(Block block) override;
    // From the main thread this would deadlock: it stops the process. From any other thread it
    // posts the block and waits until the main loop has run it.
    void sync(Block block) override;
    void asyncAfter(double seconds, Block block) override;
    void suspend() override;
    void resume() override;
    bool isIdle() const override;

private:
    const std::string m_label = "com.apple.main-thread";
};
