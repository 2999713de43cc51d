#pragma once
// Small synthetic images for the codec tests, and ways to compare them.
#include <CoreGraphics/CGImage.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

namespace testimages {

using PixelFunction = std::function<std::array<std::uint8_t, 4>(std::size_t x, std::size_t y)>;

// Rows `bytesPerRow` apart (at least 4 * width); padding bytes hold 0xEE so that a codec reading
// past the end of a row shows.
inline Ref<CGImage> make(std::size_t width, std::size_t height, const PixelFunction& pixel, std::size_t bytesPerRow = 0,
    CGImageAlphaInfo alpha = CGImageAlphaInfo::PremultipliedLast)
{
    if (bytesPerRow == 0)
        bytesPerRow = 4 * width;
    std::vector<std::uint8_t> bytes(bytesPerRow * height, 0xEE);
    for (std::size_t y = 0; y < height; ++y)
        for (std::size_t x = 0; x < width; ++x) {
            auto value = pixel(x, y);
            std::copy(value.begin(), value.end(), bytes.begin() + y * bytesPerRow + 4 * x);
        }
    return CGImage::create(width, height, bytesPerRow, std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes)), alpha);
}

// Smooth, colourful and opaque: what JPEG is made for, so the tolerance can be tight. The slope
// is a few levels per pixel whatever the size (wrapping smoothly on large images).
inline Ref<CGImage> gradient(std::size_t width, std::size_t height, std::size_t bytesPerRow = 0)
{
    return make(width, height, [](std::size_t x, std::size_t y) {
        auto wave = [](std::size_t t) { return std::uint8_t(t % 400 < 200 ? t % 400 : 400 - t % 400); }; // 0...200...0
        return std::array<std::uint8_t, 4> { std::uint8_t(30 + wave(3 * x)), std::uint8_t(225 - wave(4 * y)),
            std::uint8_t(40 + wave(2 * (x + y))), 255 };
    }, bytesPerRow);
}

struct Difference {
    int maximum = 0; // largest absolute difference of one colour byte
    double mean = 0; // mean absolute difference over all colour bytes
};

// Compares R, G, B of two images of the same size.
inline Difference colourDifference(const CGImage& a, const CGImage& b)
{
    Difference result;
    long total = 0;
    for (std::size_t y = 0; y < a.height(); ++y)
        for (std::size_t x = 0; x < a.width(); ++x)
            for (int c = 0; c < 3; ++c) {
                int d = std::abs(int(a.pixel(x, y)[c]) - int(b.pixel(x, y)[c]));
                result.maximum = std::max(result.maximum, d);
                total += d;
            }
    result.mean = double(total) / double(3 * a.width() * a.height());
    return result;
}

inline std::vector<std::uint8_t> packedPixels(const CGImage& image)
{
    std::vector<std::uint8_t> bytes;
    for (std::size_t y = 0; y < image.height(); ++y)
        bytes.insert(bytes.end(), image.row(y), image.row(y) + 4 * image.width());
    return bytes;
}

} // namespace testimages
