#pragma once
// NSOperationQueue, the little of it the device's callers use: the main queue (blocks run on the
// main thread, through the main dispatch queue) and private queues whose blocks run one at a
// time, in order, on a serial dispatch queue of their own. A queue owns a block until it has
// run. Any thread may add blocks.
#include <Dispatch/DispatchQueue.h>
#include <ObjC/NSObject.h>

#include <functional>
#include <string>

class NSOperationQueue : public NSObject {
public:
    OBJC_CLASS(NSOperationQueue, NSObject)

    static Ref<NSOperationQueue> mainQueue();
    // The queue whose block runs on the calling thread: the main queue on the main thread, a
    // private queue inside one of its blocks, else null.
    static Ref<NSOperationQueue> currentQueue();

    NSOperationQueue(); // a new private queue
    explicit NSOperationQueue(std::string name);

    const std::string& name() const { return m_name; }
    void addOperationWithBlock(std::function<void()> block);
    bool isMainQueue() const { return m_isMain; }

private:
    struct MainTag { };
    explicit NSOperationQueue(MainTag);

    std::string m_name;
    Ref<DispatchQueue> m_queue;
    bool m_isMain = false;
};
