/*
 * Blends and formats colours component by component, and supplies the shared colour space object.
 */
#include <CoreGraphics/CGColor.h>

#include <cstdio>

CGColor CGColorInterpolate(const CGColor& from, const CGColor& to, double t)
{
    // `t` is not clamped: from 0 to 1, t = 1.5 gives 1.5.
    auto mix = [t](double a, double b) { return a + (b - a) * t; };
    return { mix(from.red, to.red), mix(from.green, to.green), mix(from.blue, to.blue), mix(from.alpha, to.alpha) };
}

std::string NSStringFromCGColor(const CGColor& color)
{
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "rgba(%g, %g, %g, %g)", color.red, color.green, color.blue, color.alpha);
    return buffer;
}

CGColorSpaceRef CGColorSpaceCreateDeviceRGB()
{
    // One static object serves every call, so callers own nothing.
    static const CGColorSpace deviceRGB;
    return &deviceRGB;
}
