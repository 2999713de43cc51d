/*
 * Builds images over shared pixel bytes and caches the drawing data made from them. The create
 * overloads funnel into the first, which does the size checks, so a vector is wrapped but its
 * pixels are not copied.
 */
#include <CoreGraphics/CGImage.h>

Ref<CGImage> CGImage::create(std::size_t width, std::size_t height, std::size_t bytesPerRow, Bytes pixels,
    CGImageAlphaInfo alpha)
{
    if (width == 0 || height == 0 || !pixels || bytesPerRow < 4 * width || pixels->size() < bytesPerRow * height)
        return nullptr;
    return std::make_shared<CGImage>(width, height, bytesPerRow, std::move(pixels), alpha);
}

Ref<CGImage> CGImage::create(std::size_t width, std::size_t height, std::size_t bytesPerRow, Pixels pixels,
    CGImageAlphaInfo alpha)
{
    if (!pixels)
        return nullptr;
    // Refers to the vector, not to the pointer, so it stays valid when the pointer moves into the
    // owner.
    const std::vector<std::uint8_t>& bytes = *pixels;
    return create(width, height, bytesPerRow, std::make_shared<const CGImageBytes>(bytes.data(), bytes.size(), std::move(pixels)),
        alpha);
}

Ref<CGImage> CGImage::create(std::size_t width, std::size_t height, std::vector<std::uint8_t> rgba, CGImageAlphaInfo alpha)
{
    return create(width, height, 4 * width, std::make_shared<const std::vector<std::uint8_t>>(std::move(rgba)), alpha);
}

// Checks nothing; create() does that first.
CGImage::CGImage(std::size_t width, std::size_t height, std::size_t bytesPerRow, Bytes pixels, CGImageAlphaInfo alpha)
    : m_width(width)
    , m_height(height)
    , m_bytesPerRow(bytesPerRow)
    , m_pixels(std::move(pixels))
    , m_alpha(alpha)
{
}

std::shared_ptr<void> CGImage::cachedBackend(const std::function<std::shared_ptr<void>()>& make) const
{
    // Held while make runs, so concurrent first callers share one result; make must not call back
    // into this method on the same image. A null result is not kept, and the next call tries
    // again.
    std::lock_guard lock(m_backendLock);
    if (!m_backend)
        m_backend = make();
    return m_backend;
}
