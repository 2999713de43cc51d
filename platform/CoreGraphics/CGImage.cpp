#include <CoreGraphics/CGImage.h>

Ref<CGImage> CGImage::create(std::size_t width, std::size_t height, std::size_t bytesPerRow, Pixels pixels,
    CGImageAlphaInfo alpha)
{
    if (width == 0 || height == 0 || !pixels || bytesPerRow < 4 * width || pixels->size() < bytesPerRow * height)
        return nullptr;
    return std::make_shared<CGImage>(width, height, bytesPerRow, std::move(pixels), alpha);
}

Ref<CGImage> CGImage::create(std::size_t width, std::size_t height, std::vector<std::uint8_t> rgba, CGImageAlphaInfo alpha)
{
    auto pixels = std::make_shared<const std::vector<std::uint8_t>>(std::move(rgba));
    return create(width, height, 4 * width, std::move(pixels), alpha);
}

CGImage::CGImage(std::size_t width, std::size_t height, std::size_t bytesPerRow, Pixels pixels, CGImageAlphaInfo alpha)
    : m_width(width)
    , m_height(height)
    , m_bytesPerRow(bytesPerRow)
    , m_pixels(std::move(pixels))
    , m_alpha(alpha)
{
}

std::shared_ptr<void> CGImage::cachedBackend(const std::function<std::shared_ptr<void>()>& make) const
{
    std::lock_guard lock(m_backendLock);
    if (!m_backend)
        m_backend = make();
    return m_backend;
}
