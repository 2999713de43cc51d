#pragma once
// Internal: the hand-off between the exporter's two stages. A bounded FIFO of encoder-ready
// video frames and copied audio packets, kept in the order the first stage produced them.
// push() waits while the queue is full, pop() while it is empty; close() (no more items) and
// abort() (stop now) wake both sides.
#include <AVFoundation/media/FFmpeg.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

namespace media {

struct ExportItem {
    FramePtr frame;   // a video frame with its pts in the encoder's time base, or
    PacketPtr packet; // an audio packet in the source audio stream's time base
};

class ExportQueue {
public:
    explicit ExportQueue(std::size_t capacity)
        : m_capacity(capacity)
    {
    }

    // False when the queue was aborted (the item is dropped).
    bool push(ExportItem item)
    {
        std::unique_lock lock(m_mutex);
        m_notFull.wait(lock, [&] { return m_aborted || m_items.size() < m_capacity; });
        if (m_aborted)
            return false;
        m_items.push_back(std::move(item));
        m_notEmpty.notify_one();
        return true;
    }

    // Null once the queue is closed and drained, or aborted.
    std::optional<ExportItem> pop()
    {
        std::unique_lock lock(m_mutex);
        m_notEmpty.wait(lock, [&] { return m_aborted || m_closed || !m_items.empty(); });
        if (m_aborted || m_items.empty())
            return std::nullopt;
        ExportItem item = std::move(m_items.front());
        m_items.pop_front();
        m_notFull.notify_one();
        return item;
    }

    void close()
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
        m_notEmpty.notify_all();
    }

    void abort()
    {
        std::lock_guard lock(m_mutex);
        m_aborted = true;
        m_items.clear();
        m_notEmpty.notify_all();
        m_notFull.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_notFull;
    std::condition_variable m_notEmpty;
    std::deque<ExportItem> m_items;
    std::size_t m_capacity;
    bool m_closed = false;
    bool m_aborted = false;
};

} // namespace media
