/*
 * Walks the pixels of an image or a Cairo surface and folds those that pass a test into one box
 * and a count, so that tests can judge drawing by where the ink lies and how much there is. An
 * image scan takes its test from the caller, while a surface scan looks at alpha alone.
 * Coordinates are pixels, not points, so callers that draw at a scale must multiply their expected
 * bounds by it.
 */
#pragma once
// Reading what was drawn: pixel counts and bounding boxes over RGBA images and Cairo surfaces.
#include <CoreGraphics/CGImage.h>

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <functional>

namespace TextTesting {

struct Rgba {
    int r, g, b, a;
};

struct InkBox {
    // The limits start inside out, so the first pixel kept sets all four. Both ends are inclusive:
    // the width is maxX - minX + 1.
    int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
    int count = 0;
    bool empty() const { return count == 0; }
    // Means something only when the box is not empty. Columns 10 to 13 give 11.5.
    double centreX() const { return (minX + maxX) / 2.0; }
};

// Pixels of an image (RGBA bytes) that satisfy `keep`.
inline InkBox scan(const CGImage& image, const std::function<bool(Rgba)>& keep)
{
    InkBox box;
    for (std::size_t y = 0; y < image.height(); ++y) {
        for (std::size_t x = 0; x < image.width(); ++x) {
            const std::uint8_t* p = image.pixel(x, y);
            if (!keep(Rgba { p[0], p[1], p[2], p[3] }))
                continue;
            box.minX = std::min<int>(box.minX, x);
            box.maxX = std::max<int>(box.maxX, x);
            box.minY = std::min<int>(box.minY, y);
            box.maxY = std::max<int>(box.maxY, y);
            ++box.count;
        }
    }
    return box;
}

// Pixels of an ARGB32 Cairo surface with some alpha.
inline InkBox scanSurface(cairo_surface_t* surface)
{
    // Cairo may hold back drawing, so it must be flushed before the pixels are read directly.
    cairo_surface_flush(surface);
    InkBox box;
    int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    for (int y = 0; y < h; ++y) {
        // The stride counts bytes and may include padding, so it is applied before the cast to
        // 32-bit pixels.
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
        for (int x = 0; x < w; ++x) {
            // ARGB32 pixels are native-endian words with alpha in the top byte, so the shift works
            // on either byte order.
            if ((row[x] >> 24) == 0)
                continue;
            box.minX = std::min(box.minX, x);
            box.maxX = std::max(box.maxX, x);
            box.minY = std::min(box.minY, y);
            box.maxY = std::max(box.maxY, y);
            ++box.count;
        }
    }
    return box;
}

inline bool inked(Rgba p) { return p.a > 0; }

} // namespace TextTesting
