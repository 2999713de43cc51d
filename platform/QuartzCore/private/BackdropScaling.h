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

// Lays `sample`, whose every pixel covers `scale` × `scale` target pixels from (originX,
// originY) on, over the target pixels in `area` (clamped to the target) at `alpha`, 0 to 1.
// `opaque`: every sample pixel is opaque, so at full alpha the target is replaced unread.
void placeScaledSample(const SamplePixels& sample, int scale, int originX, int originY, const TargetPixels& target,
    PixelRect area, double alpha, bool opaque);

} // namespace render
