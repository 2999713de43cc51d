#pragma once
// A colour as a value: red, green, blue and alpha, each 0..1, not premultiplied, in sRGB
// ("device RGB" here: the screen is taken to be sRGB). Values outside 0..1 are kept as given and
// clamped only when drawn.
//
// Absent colours: where the device takes a nullable CGColorRef (a layer's background or border,
// a shape layer's stroke), this platform uses a clear colour; nothing draws with alpha 0.
#include <ObjC/encoding.h>

#include <string>

struct CGColor {
    double red = 0, green = 0, blue = 0, alpha = 0;
};
OBJC_ENCODE_STRUCT(CGColor);

using CGColorRef = CGColor;

inline constexpr CGColor CGColorCreateSRGB(double red, double green, double blue, double alpha)
{
    return { red, green, blue, alpha };
}
inline constexpr CGColor CGColorCreateGenericGray(double gray, double alpha) { return { gray, gray, gray, alpha }; }
inline constexpr CGColor CGColorGetConstantBlack() { return { 0, 0, 0, 1 }; }
inline constexpr CGColor CGColorGetConstantWhite() { return { 1, 1, 1, 1 }; }
inline constexpr CGColor CGColorGetConstantClear() { return { 0, 0, 0, 0 }; }

inline CGColor CGColorCreateCopyWithAlpha(const CGColor& color, double alpha)
{
    return { color.red, color.green, color.blue, alpha };
}
inline double CGColorGetAlpha(const CGColor& color) { return color.alpha; }
inline bool CGColorEqualToColor(const CGColor& c1, const CGColor& c2)
{
    return c1.red == c2.red && c1.green == c2.green && c1.blue == c2.blue && c1.alpha == c2.alpha;
}
inline bool operator==(const CGColor& c1, const CGColor& c2) { return CGColorEqualToColor(c1, c2); }

// Component-wise blend, t = 0 gives `from`, 1 gives `to` (not premultiplied, as animations of
// colours run on the device).
CGColor CGColorInterpolate(const CGColor& from, const CGColor& to, double t);

std::string NSStringFromCGColor(const CGColor& color);

// The device-RGB colour space: the only space this platform has. It exists so that code reads
// as on the device (CGBitmapContextCreate takes one).
struct CGColorSpace {
    int model = 1; // kCGColorSpaceModelRGB
};
using CGColorSpaceRef = const CGColorSpace*;
CGColorSpaceRef CGColorSpaceCreateDeviceRGB();
inline void CGColorSpaceRelease(CGColorSpaceRef) { }
