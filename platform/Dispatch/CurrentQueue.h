#pragma once
// Private to Dispatch: which queue's block the calling thread is running (DispatchQueue::current).
class DispatchQueue;

namespace Dispatch::detail {

// Marks the calling thread as running a block of `queue` for the scope's lifetime; scopes nest
// (a global-queue sync runs inline on the caller's thread).
class CurrentQueueScope {
public:
    explicit CurrentQueueScope(DispatchQueue* queue);
    ~CurrentQueueScope();
    CurrentQueueScope(const CurrentQueueScope&) = delete;
    CurrentQueueScope& operator=(const CurrentQueueScope&) = delete;

private:
    DispatchQueue* m_previous;
};

// The queue set by the innermost scope on this thread, or null.
DispatchQueue* currentQueueOnThisThread();

} // namespace Dispatch::detail
