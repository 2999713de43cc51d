#pragma once
// Comparing a drawn image with a reference picture kept beside the tests as a PNG: how far the
// two are apart, channel by channel (premultiplied RGBA bytes, as CGImage holds them), and a
// box-averaged reduction for pictures too large to keep whole.
#include <CoreGraphics/CGImage.h>
#include <ImageIO/PNGCodec.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace ImageReference {

inline Ref<CGImage> readPNG(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> bytes { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
    auto decoded = imageio::decodePNG(bytes);
    return decoded ? decoded.value().image : nullptr;
}

struct Difference {
    bool sameSize = false;
    int largest = 0;        // the largest difference of one channel
    double mean = 0;        // mean absolute difference over every channel
    double farShare = 0;    // share of pixels with a channel more than `far` apart
};

inline Difference compare(const CGImage& drawn, const CGImage& reference, int far)
{
    Difference d;
    d.sameSize = drawn.width() == reference.width() && drawn.height() == reference.height();
    if (!d.sameSize)
        return d;
    double total = 0;
    std::size_t farPixels = 0;
    for (std::size_t y = 0; y < drawn.height(); ++y) {
        for (std::size_t x = 0; x < drawn.width(); ++x) {
            const std::uint8_t* a = drawn.pixel(x, y);
            const std::uint8_t* b = reference.pixel(x, y);
            int worst = 0;
            for (int c = 0; c < 4; ++c) {
                int delta = std::abs(int(a[c]) - int(b[c]));
                total += delta;
                worst = std::max(worst, delta);
            }
            d.largest = std::max(d.largest, worst);
            farPixels += worst > far;
        }
    }
    double pixels = double(drawn.width() * drawn.height());
    d.mean = total / (4 * pixels);
    d.farShare = double(farPixels) / pixels;
    return d;
}

// Each `factor` × `factor` block averaged into one pixel (partial blocks at the edges too).
inline Ref<CGImage> reduce(const CGImage& image, std::size_t factor)
{
    std::size_t w = (image.width() + factor - 1) / factor, h = (image.height() + factor - 1) / factor;
    std::vector<std::uint8_t> out(4 * w * h);
    for (std::size_t by = 0; by < h; ++by) {
        for (std::size_t bx = 0; bx < w; ++bx) {
            unsigned long sum[4] = { 0, 0, 0, 0 };
            std::size_t count = 0;
            for (std::size_t y = by * factor; y < std::min(image.height(), (by + 1) * factor); ++y) {
                for (std::size_t x = bx * factor; x < std::min(image.width(), (bx + 1) * factor); ++x) {
                    const std::uint8_t* p = image.pixel(x, y);
                    for (int c = 0; c < 4; ++c)
                        sum[c] += p[c];
                    ++count;
                }
            }
            for (int c = 0; c < 4; ++c)
                out[4 * (by * w + bx) + c] = std::uint8_t((sum[c] + count / 2) / count);
        }
    }
    return CGImage::create(w, h, std::move(out));
}

} // namespace ImageReference
