#include <AVFoundation/media/PictureConverter.h>

#include <mutex>
#include <vector>

namespace media {

namespace {

// swscale's vector code may store up to a vector's width past the last pixel of a packed RGBA
// picture (32 bytes seen at 1080 pixels wide), so its RGBA outputs get this much slack.
constexpr std::size_t outputSlack = 64;

// Released buffers kept for reuse: enough for a player's shown and next frame and the one being
// drawn, without holding on to many full pictures.
constexpr std::size_t idleBuffersKept = 3;

} // namespace

// Buffers of released images come back here from whichever thread drops the last reference.
struct PictureConverter::BufferPool {
    std::mutex lock;
    std::vector<std::unique_ptr<std::vector<std::uint8_t>>> idle;
};

CGImage::Pixels PictureConverter::pixelsFor(std::size_t bytes)
{
    if (!m_buffers)
        m_buffers = std::make_shared<BufferPool>();
    std::unique_ptr<std::vector<std::uint8_t>> buffer;
    {
        std::lock_guard guard(m_buffers->lock);
        auto& idle = m_buffers->idle;
        // Buffers of another size (the shape changed) are of no further use.
        std::erase_if(idle, [&](const auto& b) { return b->size() != bytes; });
        if (!idle.empty()) {
            buffer = std::move(idle.back());
            idle.pop_back();
        }
    }
    if (!buffer)
        buffer = std::make_unique<std::vector<std::uint8_t>>(bytes);
    std::weak_ptr<BufferPool> home = m_buffers;
    return CGImage::Pixels(buffer.release(), [home](const std::vector<std::uint8_t>* released) {
        std::unique_ptr<std::vector<std::uint8_t>> owned(const_cast<std::vector<std::uint8_t>*>(released));
        if (auto pool = home.lock()) {
            std::lock_guard guard(pool->lock);
            if (pool->idle.size() < idleBuffersKept)
                pool->idle.push_back(std::move(owned));
        }
    });
}

SwsContext* PictureConverter::contextFor(int sw, int sh, AVPixelFormat sf, int dw, int dh, AVPixelFormat df)
{
    // Same size: a plain colour conversion, where the filter choice does not matter; scaling uses
    // bilinear, which is what a compositor's "stretch to fill" looks like.
    const int flags = (sw == dw && sh == dh) ? SWS_POINT : SWS_BILINEAR;
    m_context.reset(sws_getCachedContext(m_context.release(), sw, sh, sf, dw, dh, df, flags, nullptr, nullptr, nullptr));
    return m_context.get();
}

MediaStatus PictureConverter::imageToFrame(const CGImage& image, AVFrame& frame)
{
    // Premultiplied RGBA is fed to swscale as RGB0: the colour channels of an opaque frame are
    // the same either way, and a video frame has no alpha to keep.
    SwsContext* sws = contextFor(static_cast<int>(image.width()), static_cast<int>(image.height()), AV_PIX_FMT_RGB0,
        frame.width, frame.height, static_cast<AVPixelFormat>(frame.format));
    if (!sws)
        return MediaError { MediaErrorCode::Codec, "no conversion from RGBA to the encoder's pixel format" };
    const std::uint8_t* src[4] = { image.row(0), nullptr, nullptr, nullptr };
    const int srcStride[4] = { static_cast<int>(image.bytesPerRow()), 0, 0, 0 };
    sws_scale(sws, src, srcStride, 0, static_cast<int>(image.height()), frame.data, frame.linesize);
    return {};
}

MediaStatus PictureConverter::imageRowsToFrame(const CGImage& image, AVFrame& frame, int firstRow, int rows)
{
    const int width = static_cast<int>(image.width()), height = static_cast<int>(image.height());
    const bool band = frame.format == AV_PIX_FMT_YUV420P && frame.width == width && frame.height == height && firstRow >= 0
        && rows > 0 && firstRow + rows <= height && firstRow % 2 == 0 && (rows % 2 == 0 || firstRow + rows == height);
    if (!band)
        return imageToFrame(image, frame);
    // Same size, no vertical filtering: a band of whole chroma rows converts on its own to what
    // the whole picture gives there.
    m_bandContext.reset(sws_getCachedContext(m_bandContext.release(), width, rows, AV_PIX_FMT_RGB0, width, rows,
        AV_PIX_FMT_YUV420P, SWS_POINT, nullptr, nullptr, nullptr));
    if (!m_bandContext)
        return MediaError { MediaErrorCode::Codec, "no conversion from RGBA to the encoder's pixel format" };
    const std::uint8_t* src[4] = { image.row(static_cast<std::size_t>(firstRow)), nullptr, nullptr, nullptr };
    const int srcStride[4] = { static_cast<int>(image.bytesPerRow()), 0, 0, 0 };
    std::uint8_t* dst[4] = { frame.data[0] + static_cast<std::ptrdiff_t>(firstRow) * frame.linesize[0],
        frame.data[1] + static_cast<std::ptrdiff_t>(firstRow / 2) * frame.linesize[1],
        frame.data[2] + static_cast<std::ptrdiff_t>(firstRow / 2) * frame.linesize[2], nullptr };
    sws_scale(m_bandContext.get(), src, srcStride, 0, rows, dst, frame.linesize);
    return {};
}

CGImageRef PictureConverter::frameToImage(const AVFrame& frame, int width, int height)
{
    if (width <= 0 || height <= 0) {
        width = frame.width;
        height = frame.height;
    }
    SwsContext* sws = contextFor(frame.width, frame.height, static_cast<AVPixelFormat>(frame.format), width, height, AV_PIX_FMT_RGBA);
    if (!sws)
        return nullptr;
    CGImage::Pixels pixels = pixelsFor(static_cast<std::size_t>(width) * height * 4 + outputSlack);
    // The buffer is this image's alone until the image is made.
    std::uint8_t* dst[4] = { const_cast<std::uint8_t*>(pixels->data()), nullptr, nullptr, nullptr };
    const int dstStride[4] = { width * 4, 0, 0, 0 };
    sws_scale(sws, frame.data, frame.linesize, 0, frame.height, dst, dstStride);
    return CGImage::create(width, height, static_cast<std::size_t>(width) * 4, std::move(pixels), CGImageAlphaInfo::PremultipliedLast);
}

CGImageRef PictureConverter::scaleImage(const CGImage& image, int width, int height)
{
    if (width <= 0 || height <= 0)
        return nullptr;
    // Premultiplied pixels interpolate correctly as they are: no unpremultiply round trip.
    SwsContext* sws = contextFor(static_cast<int>(image.width()), static_cast<int>(image.height()), AV_PIX_FMT_RGBA,
        width, height, AV_PIX_FMT_RGBA);
    if (!sws)
        return nullptr;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4 + outputSlack);
    const std::uint8_t* src[4] = { image.row(0), nullptr, nullptr, nullptr };
    const int srcStride[4] = { static_cast<int>(image.bytesPerRow()), 0, 0, 0 };
    std::uint8_t* dst[4] = { pixels.data(), nullptr, nullptr, nullptr };
    const int dstStride[4] = { width * 4, 0, 0, 0 };
    sws_scale(sws, src, srcStride, 0, static_cast<int>(image.height()), dst, dstStride);
    return CGImage::create(width, height, std::move(pixels));
}

} // namespace media
