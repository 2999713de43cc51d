#pragma once
// A blurred backdrop sample scaled back to device pixels and laid over a surface in one pass:
// bilinear between the sample's pixel centres, its edge pixels repeated outwards, faded by an
// alpha and composited over what is there (premultiplied 32-bit pixels, alpha in the high
// byte, as Cairo's ARGB32). Private to the renderer.
#include <QuartzCore/private/PixelRegions.h>

#include <cstdint>

namespace render {

struct SamplePixels {
    const std::uint8_t* data = nullptr;
    int width = 0, height = 0, stride = 0;
};

struct TargetPixels {
    std::uint8_t* data = nullptr;
    int width = 0, height = 0, stride = 0;
};

// Coverage, one byte a target pixel (255 covers it completely): the byte for target pixel
// (x, y) is at (x − originX, y − originY). No data: everything is covered.
struct MaskPixels {
    const std::uint8_t* data = nullptr;
    int stride = 0, originX = 0, originY = 0;
};

// Lays `sample`, whose every pixel covers `scale` × `scale` target pixels from (originX,
// originY) on, over the target pixels in `area` (clamped to the target) at `alpha`, 0 to 1.
// `opaque`: every sample pixel is opaque, so at full alpha and without a mask the target is
// replaced unread. `mask` cuts the sample (after the fade) before it is laid over.
void placeScaledSample(const SamplePixels& sample, int scale, int originX, int originY, const TargetPixels& target,
    PixelRect area, double alpha, bool opaque, const MaskPixels& mask = {});

} // namespace render
