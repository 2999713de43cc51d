#pragma once
// Internal: converts pictures between the engine's bitmaps (CGImage, RGBA premultiplied, top row
// first) and codec frames (any FFmpeg pixel format, usually yuv420p), scaling when the sizes
// differ. Keeps its swscale context between calls of the same shape, so one converter per thread
// and per direction is the fast way to use it. Not thread-safe.
#include <AVFoundation/media/FFmpeg.h>
#include <CoreGraphics/CGImage.h>

#include <memory>

namespace media {

class PictureConverter {
public:
    // Draws `image` into `frame`, which already has its format, size and buffers.
    // Fails only when swscale refuses the formats.
    MediaStatus imageToFrame(const CGImage& image, AVFrame& frame);
    // Converts only rows [firstRow, firstRow + rows) of `image` into the same rows of `frame`,
    // leaving the others as they are: the same bytes there as a whole conversion gives. For a
    // yuv420p frame of the image's size, with `firstRow` and `rows` even (or the band reaching
    // the last row); otherwise the whole image is converted.
    MediaStatus imageRowsToFrame(const CGImage& image, AVFrame& frame, int firstRow, int rows);
    // A new opaque RGBA image of the frame, at the frame's size (or `width` x `height` when given).
    CGImageRef frameToImage(const AVFrame& frame, int width = 0, int height = 0);

    // `image` stretched to `width` x `height` (bilinear), alpha kept.
    CGImageRef scaleImage(const CGImage& image, int width, int height);

private:
    SwsPtr m_context; // reused by sws_getCachedContext while the shape stays the same
    SwsPtr m_bandContext; // the same for bands of rows, kept apart so that both stay cached
    SwsContext* contextFor(int sw, int sh, AVPixelFormat sf, int dw, int dh, AVPixelFormat df);

    // Pixels for a new image of `bytes` bytes: a buffer of a released image when one of that size
    // has come back, so a stream of same-sized frames neither allocates nor clears pages.
    CGImage::Pixels pixelsFor(std::size_t bytes);
    struct BufferPool;
    std::shared_ptr<BufferPool> m_buffers;
};

} // namespace media
