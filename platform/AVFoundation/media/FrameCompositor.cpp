/*
 * Turns one decoded frame into one frame for the encoder by one of two routes, chosen per frame. A
 * picture that already has the output's size, layout and orientation stays in YUV and is passed on
 * by reference where possible; any other is converted to RGBA, turned, overlaid, handed to the
 * callback and converted back. Both routes draw new frames from one buffer pool, and the settings
 * fixed in make() decide which steps run.
 */
#include <AVFoundation/media/FrameCompositor.h>

#include <cstring>

namespace media {

MediaResult<std::unique_ptr<FrameCompositor>> FrameCompositor::make(int renderWidth, int renderHeight,
    const MediaTransform& sourceTransform, const CGImageRef& overlay, Callback callback)
{
    // applyTransform makes the same test on every picture, so a matrix it would turn down fails
    // here, before any frame is decoded. Translation is not tested.
    auto unit = [](double v) { return v == -1.0 || v == 0.0 || v == 1.0; };
    const MediaTransform& t = sourceTransform;
    if (!unit(t.a) || !unit(t.b) || !unit(t.c) || !unit(t.d) || t.a * t.d - t.b * t.c == 0)
        return MediaError { MediaErrorCode::InvalidArgument, "the source transform must be a quarter turn or a flip" };
    std::unique_ptr<FrameCompositor> compositor(new FrameCompositor);
    compositor->m_width = renderWidth;
    compositor->m_height = renderHeight;
    compositor->m_transform = sourceTransform;
    compositor->m_callback = std::move(callback);
    if (overlay) {
        compositor->m_overlay = OverlayBlender::make(*overlay, renderWidth, renderHeight);
        if (!compositor->m_overlay)
            return MediaError { MediaErrorCode::InvalidArgument, "the overlay cannot be stretched to the render size" };
        // A fully transparent overlay is dropped, so composeInYUV can pass frames on by reference
        // instead of blending or copying.
        if (compositor->m_overlay->isEmpty())
            compositor->m_overlay.reset();
    }
    return compositor;
}

MediaResult<FramePtr> FrameCompositor::pooledFrame(AVPixelFormat format)
{
    // Rows are padded to multiples of 64 bytes: at width 1080 in yuv420p, luma rows take 1088
    // bytes and chroma rows 576. The size and the layout below must use the same value, or the
    // planes would not fit the buffer.
    constexpr int align = 64;
    const int size = av_image_get_buffer_size(format, m_width, m_height, align);
    if (size < 0)
        return ffmpegError(MediaErrorCode::Codec, "frame size", size);
    // A pool hands out buffers of one size, and with the render size fixed only the format can
    // change it. Buffers of a replaced pool that are still in use stay valid until released.
    if (!m_pool || m_poolFormat != format) {
        m_pool.reset(av_buffer_pool_init(static_cast<std::size_t>(size) + align, nullptr));
        m_poolFormat = format;
    }
    FramePtr frame = makeFrame();
    frame->buf[0] = av_buffer_pool_get(m_pool.get());
    if (!frame->buf[0])
        return MediaError { MediaErrorCode::Codec, "out of memory for a frame" };
    // av_buffer_alloc memory is aligned enough for the codecs' vector code.
    const int ret = av_image_fill_arrays(frame->data, frame->linesize, frame->buf[0]->data, format, m_width, m_height, align);
    if (ret < 0)
        return ffmpegError(MediaErrorCode::Codec, "frame layout", ret);
    frame->format = format;
    frame->width = m_width;
    frame->height = m_height;
    return frame;
}

bool FrameCompositor::canStayInYUV(const AVFrame& source) const
{
    // The translation is left out because applyTransform moves its result to (0, 0) anyway. A
    // callback rules this route out, as it takes an RGBA image.
    const auto format = static_cast<AVPixelFormat>(source.format);
    return (format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P) && source.width == m_width
        && source.height == m_height && m_transform.a == 1 && m_transform.d == 1 && m_transform.b == 0
        && m_transform.c == 0 && !m_callback;
}

MediaResult<FramePtr> FrameCompositor::compose(AVFrame& source, double time)
{
    return canStayInYUV(source) ? composeInYUV(source) : composeInRGBA(source, time);
}

MediaResult<FramePtr> FrameCompositor::composeInYUV(AVFrame& source)
{
    FramePtr frame = makeFrame();
    // The encoder copies what it is given, so the picture can go as it is; once the decoder
    // holds no reference to it (no later frame predicts from it), the overlay goes straight on.
    const bool inPlace = m_overlay && av_frame_is_writable(&source);
    if (!m_overlay || inPlace) {
        if (inPlace)
            m_overlay->blend(source);
        // Taken after the writability test, since this second reference would itself make the
        // buffers shared.
        const int ret = av_frame_ref(frame.get(), &source);
        if (ret < 0)
            return ffmpegError(MediaErrorCode::Codec, "referencing a frame", ret);
        return frame;
    }
    // The decoder may still reference its picture: blend into a copy.
    auto copy = pooledFrame(static_cast<AVPixelFormat>(source.format));
    if (!copy)
        return copy.error();
    frame = std::move(copy.value());
    const int ret = av_frame_copy(frame.get(), &source);
    if (ret < 0)
        return ffmpegError(MediaErrorCode::Codec, "copying a frame", ret);
    // av_frame_copy moves only pixels; timestamps and colour properties need this call.
    av_frame_copy_props(frame.get(), &source);
    m_overlay->blend(*frame);
    return frame;
}

MediaResult<FramePtr> FrameCompositor::composeInRGBA(const AVFrame& source, double time)
{
    // Convert straight to the size that the transform turns into the render size.
    const bool quarterTurn = m_transform.b != 0;
    CGImageRef picture = m_toRGBA.frameToImage(source, quarterTurn ? m_height : m_width, quarterTurn ? m_width : m_height);
    if (!picture)
        return MediaError { MediaErrorCode::Codec, "cannot convert the decoded picture" };
    picture = applyTransform(picture, m_transform);

    if (m_overlay) {
        // The converter's image is ours alone: blend in place.
        auto* pixels = const_cast<std::uint8_t*>(picture->row(0));
        m_overlay->blend(pixels, picture->bytesPerRow());
    }
    // The callback sees the overlay already blended in; when it returns null, the picture stands
    // as it was.
    if (m_callback) {
        if (CGImageRef composited = m_callback(picture, time))
            picture = composited;
    }

    auto pooled = pooledFrame(AV_PIX_FMT_YUV420P);
    if (!pooled)
        return pooled.error();
    FramePtr frame = std::move(pooled.value());
    if (auto status = m_toYUV.imageToFrame(*picture, *frame); !status)
        return status.error();
    return frame;
}

} // namespace media
