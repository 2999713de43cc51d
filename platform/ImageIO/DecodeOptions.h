#pragma once
// What a decode may cost and what it reports besides the pixels. Shared by every codec.
#include <ImageIO/ImageFormat.h>
#include <ImageIO/ImageOrientation.h>

#include <CoreGraphics/CGGeometry.h>
#include <CoreGraphics/CGImage.h>

#include <cstddef>
#include <memory>

namespace imageio {

class PixelPool;

// Whether a JPEG's EXIF orientation tag is read. The camera path tags its photos itself from the
// orientation tracker and leaves the file's tag unread, as Core Graphics' JPEG decoder does.
enum class OrientationTag { ignore, read };

struct DecodeOptions {
    // A header asking for more pixels than this (width * height) is refused before any pixel
    // memory is allocated. The default is a little over eight 12-megapixel camera frames.
    std::size_t maxPixels = 100'000'000;
    OrientationTag orientationTag = OrientationTag::ignore;
    // When set (pixels, in the stored orientation), a JPEG is decoded at the smallest of
    // libjpeg-turbo's scaling factors (1/8 ... 1) whose result still covers this size on both
    // axes, so a thumbnail never costs a full-size decode. maxPixels applies to the decoded
    // size. PNG ignores it. Zero or absent: full size.
    CGSize minimumSize {};
    // When set, a JPEG's pixels are decoded into a buffer of this pool and go back to it when
    // the image is gone (PixelPool.h). PNG ignores it.
    std::shared_ptr<PixelPool> pixelPool {};
};

struct DecodedImage {
    Ref<CGImage> image; // never null in a successful result
    ImageFormat format = ImageFormat::unknown;
    // The file's tag when it was asked for and present; Up otherwise. The bits are as stored.
    CGImagePropertyOrientation orientation = CGImagePropertyOrientation::Up;
};

} // namespace imageio
