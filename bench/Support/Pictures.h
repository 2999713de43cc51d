#pragma once
// Pictures for benchmarks to work on.
#include <CoreGraphics/CGImage.h>

namespace bench {

// Opaque RGBA with detail everywhere (two ramps and an XOR pattern), so a codec does real work:
// a flat picture compresses to nothing.
CGImageRef detailedPicture(int width, int height);

} // namespace bench
