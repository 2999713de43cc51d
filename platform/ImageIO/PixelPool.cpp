/*
 * Recycles decoded-image buffers through a shared idle list. take() pops a buffer of the right
 * size or allocates one, share() wraps it in a pointer whose deleter returns it, and giveBack()
 * returns it directly. The mutex guards the list alone, and unwanted buffers are freed outside it.
 */
#include <ImageIO/PixelPool.h>

#include <ImageIO/PixelBuffer.h>

namespace imageio {

// The idle buffers live apart from the pool object, so that images outliving the pool can tell.
struct PixelPool::Shared {
    explicit Shared(std::size_t capacity)
        : capacity(capacity)
    {
    }
    const std::size_t capacity;
    mutable std::mutex lock;
    std::vector<std::unique_ptr<std::vector<std::uint8_t>>> idle;

    void giveBack(std::unique_ptr<std::vector<std::uint8_t>> buffer)
    {
        std::lock_guard guard(lock);
        // When the list is full the buffer stays in the parameter, which is destroyed after guard,
        // so its memory is freed with the lock already released.
        if (idle.size() < capacity)
            idle.push_back(std::move(buffer));
    }
};

std::shared_ptr<PixelPool> PixelPool::make(std::size_t capacity)
{
    return std::shared_ptr<PixelPool>(new PixelPool(capacity));
}

PixelPool::PixelPool(std::size_t capacity)
    : m_shared(std::make_shared<Shared>(capacity))
{
}

std::unique_ptr<std::vector<std::uint8_t>> PixelPool::take(std::size_t bytes)
{
    std::unique_ptr<std::vector<std::uint8_t>> found;
    std::vector<std::unique_ptr<std::vector<std::uint8_t>>> stale; // freed outside the lock
    {
        std::lock_guard guard(m_shared->lock);
        // Newest first: with idle sizes 10, 20, 30 and 20 requested, 30 goes to stale, 20 is found
        // and 10 stays idle.
        while (!m_shared->idle.empty() && !found) {
            auto buffer = std::move(m_shared->idle.back());
            m_shared->idle.pop_back();
            if (buffer->size() == bytes)
                found = std::move(buffer);
            else
                stale.push_back(std::move(buffer));
        }
    }
    if (found)
        return found;
    return std::make_unique<std::vector<std::uint8_t>>(detail::allocatePixels(bytes));
}

CGImage::Pixels PixelPool::share(std::unique_ptr<std::vector<std::uint8_t>> buffer)
{
    // Held weakly, so an image that outlives the pool frees its buffer instead of parking it in a
    // list nobody can take from.
    std::weak_ptr<Shared> home = m_shared;
    return CGImage::Pixels(buffer.release(), [home](const std::vector<std::uint8_t>* done) {
        std::unique_ptr<std::vector<std::uint8_t>> owned(const_cast<std::vector<std::uint8_t>*>(done));
        if (auto shared = home.lock())
            shared->giveBack(std::move(owned));
    });
}

void PixelPool::giveBack(std::unique_ptr<std::vector<std::uint8_t>> buffer)
{
    if (buffer)
        m_shared->giveBack(std::move(buffer));
}

std::size_t PixelPool::idleCount() const
{
    std::lock_guard guard(m_shared->lock);
    return m_shared->idle.size();
}

} // namespace imageio
