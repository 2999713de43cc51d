#pragma once
// Internal: the exporter's per-frame picture work. Turns a decoded source frame into the
// yuv420p frame the encoder gets, following MovieExporter's steps (transform and stretch,
// still overlay, compositor callback).
//
// The direct path - source already yuv420p at the render size, identity transform, no callback -
// never leaves YUV: the frame is used as decoded, or the overlay blended into it where nothing
// else holds its buffers any more (the decoder has let it go), or else into a copy. Everything
// else goes through RGBA. One thread (the exporter's first stage).
#include <AVFoundation/media/FFmpeg.h>
#include <AVFoundation/media/MediaTransform.h>
#include <AVFoundation/media/OverlayBlender.h>
#include <AVFoundation/media/PictureConverter.h>

#include <functional>
#include <memory>

namespace media {

class FrameCompositor {
public:
    using Callback = std::function<CGImageRef(const CGImageRef& frame, double time)>;

    // Null overlay / callback: that step is skipped.
    static MediaResult<std::unique_ptr<FrameCompositor>> make(int renderWidth, int renderHeight,
        const MediaTransform& sourceTransform, const CGImageRef& overlay, Callback callback);

    // True when the picture for a source frame depends on the output time (a callback is set), so
    // one composed frame cannot stand for several output times.
    bool dependsOnTime() const { return static_cast<bool>(m_callback); }

    // A new frame reference ready for the encoder (its pts unset). `source` may be blended in
    // place (then the result references it, and `source` shows the composition from now on): a
    // frame is composed once.
    MediaResult<FramePtr> compose(AVFrame& source, double time);

private:
    FrameCompositor() = default;
    bool canStayInYUV(const AVFrame& source) const;
    MediaResult<FramePtr> composeInYUV(AVFrame& source);
    MediaResult<FramePtr> composeInRGBA(const AVFrame& source, double time);

    // A frame of the render size in `format`, its buffer from a pool: the buffers come back once
    // the encoder has copied them, so steady state allocates nothing.
    MediaResult<FramePtr> pooledFrame(AVPixelFormat format);

    struct PoolDeleter {
        void operator()(AVBufferPool* pool) const { av_buffer_pool_uninit(&pool); } // freed when the last buffer returns
    };
    std::unique_ptr<AVBufferPool, PoolDeleter> m_pool;
    AVPixelFormat m_poolFormat = AV_PIX_FMT_NONE;

    int m_width = 0;
    int m_height = 0;
    MediaTransform m_transform;
    std::unique_ptr<OverlayBlender> m_overlay; // null when absent or fully transparent
    Callback m_callback;
    PictureConverter m_toRGBA;
    PictureConverter m_toYUV;
};

} // namespace media
