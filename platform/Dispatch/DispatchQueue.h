#pragma once
// Dispatch queues.
//  - main(): blocks run on the main thread, drained by the main loop (phase 2, see MainLoop.h).
//  - make(label): a serial queue with its own real thread; blocks run one at a time in the order
//    they were submitted. suspend() / resume() count: a suspended queue finishes the block it
//    is running and starts no other until resumed as many times as it was suspended.
//  - global(): a concurrent queue for platform callbacks (still image, recording finished,
//    export, photo library); a small pool of real threads.
// A queue owns the blocks submitted to it until they have run. Resuming more often than
// suspending is a programming error and stops the process, as on the device. suspend() and
// resume() have no effect on global(); the main queue cannot be suspended (it stops the process).
// A serial queue whose last reference goes away finishes its queued blocks on its thread, then
// the thread ends; if it was suspended, its blocks are released unrun (nobody can resume it).
// A block that throws is a programming error and stops the process.
#include <ObjC/NSObject.h>

#include <functional>
#include <string>

class DispatchQueue : public NSObject {
public:
    using Block = std::function<void()>;

    static Ref<DispatchQueue> main();
    static Ref<DispatchQueue> global();
    static Ref<DispatchQueue> make(std::string label);

    virtual const std::string& label() const = 0;
    virtual void async(Block block) = 0;
    // Runs `block` on the queue and waits for it (on global() it runs on the calling thread).
    // Calling sync on the queue one is running on - the main queue from the main thread
    // included - deadlocks on the device; here it stops the process with a message naming the
    // queue. sync onto main from another thread waits until the main loop has run the block.
    virtual void sync(Block block) = 0;
    // After `seconds` on the process clock, submits `block` to this queue: a main-loop timer
    // holds the block and the queue until then, so on the manual clock it follows
    // Clock::advance. A delay <= 0 submits at the next main-loop iteration.
    virtual void asyncAfter(double seconds, Block block) = 0;
    virtual void suspend() = 0;
    virtual void resume() = 0;

    // True when nothing is queued or running on this queue (and it is not suspended with work).
    virtual bool isIdle() const = 0;
    // The queue whose block is running on the calling thread; the main queue on the main
    // thread; otherwise null (also on a released serial queue finishing its last blocks).
    static DispatchQueue* current();
};

// The device's C spellings.
using dispatch_queue_t = Ref<DispatchQueue>;
using dispatch_block_t = std::function<void()>;
inline dispatch_queue_t dispatch_get_main_queue() { return DispatchQueue::main(); }
inline dispatch_queue_t dispatch_get_global_queue(long, unsigned long) { return DispatchQueue::global(); }
inline dispatch_queue_t dispatch_queue_create(const char* label, void*) { return DispatchQueue::make(label ? label : ""); }
inline void dispatch_async(const dispatch_queue_t& q, dispatch_block_t b) { q->async(std::move(b)); }
inline void dispatch_sync(const dispatch_queue_t& q, dispatch_block_t b) { q->sync(std::move(b)); }
inline void dispatch_after_seconds(double seconds, const dispatch_queue_t& q, dispatch_block_t b) { q->asyncAfter(seconds, std::move(b)); }
inline void dispatch_suspend(const dispatch_queue_t& q) { q->suspend(); }
inline void dispatch_resume(const dispatch_queue_t& q) { q->resume(); }
