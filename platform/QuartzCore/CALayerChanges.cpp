/*
 * Keeps the process-wide change counter and the listener slot, both function-local statics so that
 * they exist at first use.
 */
#include <QuartzCore/CALayerChanges.h>

#include <atomic>

namespace {

std::atomic<std::uint64_t>& stamps()
{
    static std::atomic<std::uint64_t> counter { 0 };
    return counter;
}

std::atomic<CALayerChanges::Listener>& listener()
{
    static std::atomic<CALayerChanges::Listener> current { nullptr };
    return current;
}

} // namespace

namespace CALayerChanges {

void setListener(Listener l) { listener().store(l); }

// fetch_add returns the old count, so the first stamp is 1 and latestStamp() is 0 until then.
std::uint64_t nextStamp() { return stamps().fetch_add(1, std::memory_order_relaxed) + 1; }

std::uint64_t latestStamp() { return stamps().load(std::memory_order_relaxed); }

void layerChanged() { frameRequested(); }

void frameRequested()
{
    if (Listener l = listener().load(std::memory_order_relaxed))
        l();
}

} // namespace CALayerChanges
