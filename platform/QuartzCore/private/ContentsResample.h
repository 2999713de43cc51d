#pragma once
// Resampling a picture into a new one of a given pixel size through an affine map: the one pass
// behind placed contents (a camera's or a movie's picture turned, mirrored, placed and scaled
// to a layer's device pixels every frame). Private to QuartzCore; any thread.
#include <CoreGraphics/CGAffineTransform.h>
#include <CoreGraphics/CGGeometry.h>
#include <CoreGraphics/CGImage.h>

#include <cstddef>
#include <memory>

namespace render {

enum class ResampleMethod {
    fastest,  // separable when the map allows it (with AVX2 where the processor has it), else per pixel
    baseline, // the same without AVX2, as processors without it run it
    perPixel, // always the general walk along the map (the reference the others are held to)
};

// Pixel buffers for pictures made again and again at one size (a camera's frames): a buffer
// comes back when the last picture using it is gone and is handed out again without being
// cleared, so that a new picture costs one pass over its pixels. Keeps at most two spares; a
// buffer released after its pool is gone is freed. Any thread.
class PictureBuffers {
public:
    PictureBuffers();
    ~PictureBuffers();
    PictureBuffers(const PictureBuffers&) = delete;
    PictureBuffers& operator=(const PictureBuffers&) = delete;

    // A buffer of `bytes` bytes with unspecified contents, writable through `data` until it is
    // handed to an image.
    CGImage::Pixels take(std::size_t bytes, std::uint8_t*& data);
    std::size_t spareCount() const;

private:
    struct Spares;
    std::shared_ptr<Spares> m_spares;
};

// A `width` × `height` picture whose pixel (x, y) is `image` sampled at `toImage` applied to
// the pixel's centre (x + 0.5, y + 0.5), in the image's pixel space (top-left origin, a pixel's
// centre at +0.5). Sampling is bilinear with weights in 1/256 and the image's edge pixels
// repeated outwards. Pixels outside `shown` (target pixels) stay clear; those it covers in part
// are scaled by the part covered, as a clip to it would (the pixels are premultiplied).
//
// A map that only scales and translates, possibly after a quarter turn or a mirror (b = c = 0,
// or a = d = 0), is separable: the picture is then made in two vectorised passes, first along
// the image axis that varies within a target row, into a block of lines kept in cache,
// then between two of those lines for each target row. The two methods differ by at most one
// level per channel (the order in which the two interpolations round). With `buffers` the
// picture's pixels come from them (every pixel is written, the clear ones too).
CGImageRef resampleContents(const CGImage& image, const CGAffineTransform& toImage, std::size_t width,
    std::size_t height, const CGRect& shown, ResampleMethod method = ResampleMethod::fastest,
    PictureBuffers* buffers = nullptr);

// The picture resampleContents would make, laid over a premultiplied `target` of
// `targetWidth` × `targetHeight` pixels instead of made on its own: picture pixel (x, y) lands
// on target pixel (x + dx, y + dy). Only picture pixels inside `shown` (picture pixels) and
// inside the target are touched, those it covers in part scaled by that part, each laid over
// what the target holds (an opaque pixel replaces it; an image whose alpha is to be skipped is
// opaque throughout). False, with nothing touched, when the map is not separable (or
// `perPixel` is asked for).
bool composeContents(const CGImage& image, const CGAffineTransform& toImage, const CGRect& shown, std::uint8_t* target,
    std::size_t targetWidth, std::size_t targetHeight, std::size_t targetStride, int dx, int dy,
    ResampleMethod method = ResampleMethod::fastest);

} // namespace render
