#include <AVFoundation/capture/SyntheticFrameSource.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

std::unique_ptr<SyntheticFrameSource> SyntheticFrameSource::make(int width, int height, std::string caption)
{
    if (width < 2 || height < 2 || width > 8192 || height > 8192)
        return nullptr;
    for (int factor = 1; factor <= 8; ++factor) {
        const int w = (width + factor - 1) / factor;
        const int h = (height + factor - 1) / factor;
        if (auto camera = SyntheticCamera::make(w, h, caption))
            return std::unique_ptr<SyntheticFrameSource>(new SyntheticFrameSource(width, height, factor, std::move(camera)));
    }
    return nullptr;
}

SyntheticFrameSource::SyntheticFrameSource(int width, int height, int factor, std::unique_ptr<SyntheticCamera> camera)
    : FrameSource(width, height)
    , m_factor(factor)
    , m_camera(std::move(camera))
{
}

CGImageRef SyntheticFrameSource::frameAt(double seconds)
{
    static std::mutex drawing;
    std::lock_guard lock(drawing);
    CGImageRef small = m_camera->frameAt(seconds);
    if (!small || m_factor == 1)
        return small;
    const std::size_t w = static_cast<std::size_t>(width());
    const std::size_t h = static_cast<std::size_t>(height());
    const std::size_t factor = static_cast<std::size_t>(m_factor);
    const std::size_t rowBytes = w * 4;
    // The buffer of the previous frame is reused once nobody holds that frame: fresh 48 MB
    // would cost more in page faults than drawing it does.
    if (!m_buffer || m_buffer.use_count() > 1)
        m_buffer = std::make_shared<std::vector<std::uint8_t>>(rowBytes * h);
    std::uint8_t* pixels = m_buffer->data();

    // Rows [from, to) of the small picture, each widened once and copied `factor` times.
    auto enlarge = [&](std::size_t from, std::size_t to) {
        std::vector<std::uint32_t> wide(small->width() * factor);
        for (std::size_t sy = from; sy < to; ++sy) {
            const auto* src = reinterpret_cast<const std::uint32_t*>(small->row(sy));
            std::uint32_t* out = wide.data();
            for (std::size_t x = 0; x < small->width(); ++x)
                for (std::size_t k = 0; k < factor; ++k)
                    *out++ = src[x];
            for (std::size_t y = sy * factor; y < std::min(h, (sy + 1) * factor); ++y)
                std::memcpy(pixels + y * rowBytes, wide.data(), rowBytes);
        }
    };
    // Writing tens of megabytes is bound by memory, which a few threads share better than one.
    const std::size_t rows = (h + factor - 1) / factor;
    const std::size_t parts = std::clamp<std::size_t>(w * h / 2'000'000, 1, 4);
    std::vector<std::thread> helpers;
    for (std::size_t part = 1; part < parts; ++part)
        helpers.emplace_back(enlarge, rows * part / parts, rows * (part + 1) / parts);
    enlarge(0, rows / parts);
    for (auto& helper : helpers)
        helper.join();
    return CGImage::create(w, h, rowBytes, m_buffer);
}
