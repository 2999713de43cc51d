// Resampling through a map: the separable passes (with and without AVX2) give the per-pixel
// walk's picture, to one level, for every quarter turn and mirror, odd sizes, edges repeated
// outwards, padded rows and partly shown targets; at one image pixel per target pixel all are
// exact permutations of the image; pixels the shown part cuts are covered in part; and reused
// buffers never show a previous picture or overwrite one still held.
#include <QuartzCore/private/ContentsResample.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <tuple>

namespace {

using render::PictureBuffers;
using render::ResampleMethod;
using render::resampleContents;

// Every pixel differs from its neighbours, so a wrong tap, weight or row shows.
CGImageRef noiseImage(int width, int height, std::size_t padding = 0, std::uint32_t seed = 1)
{
    const std::size_t stride = 4 * std::size_t(width) + padding;
    auto rgba = std::make_shared<std::vector<std::uint8_t>>(stride * std::size_t(height), std::uint8_t(0xEE));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 4; ++c) {
                std::uint32_t h = (std::uint32_t(x) * 73856093u) ^ (std::uint32_t(y) * 19349663u) ^ (std::uint32_t(c) * 83492791u) ^ seed;
                h ^= h >> 13;
                h *= 0x5bd1e995u;
                (*rgba)[std::size_t(y) * stride + 4 * std::size_t(x) + std::size_t(c)] = std::uint8_t(h >> 24);
            }
    return CGImage::create(std::size_t(width), std::size_t(height), stride, std::move(rgba));
}

// The eight quarter turns and mirrors as maps from a target pixel to the image's pixel space,
// filling a target of the image's (possibly swapped) size.
struct Unit {
    const char* name;
    double a, b, c, d;
};
constexpr Unit units[] = {
    { "up", 1, 0, 0, 1 },
    { "down", -1, 0, 0, -1 },
    { "mirrored", -1, 0, 0, 1 },
    { "flipped", 1, 0, 0, -1 },
    { "transposed", 0, 1, 1, 0 },
    { "turned right", 0, -1, 1, 0 },
    { "turned left", 0, 1, -1, 0 },
    { "transverse", 0, -1, -1, 0 },
};

bool swaps(const Unit& u) { return u.a == 0; }

// Target pixel (x, y) → image: the unit map applied to (kx·x + ox, ky·y + oy).
CGAffineTransform mapFor(const Unit& u, const CGImage& image, double kx, double ky, double ox, double oy)
{
    const double W = double(image.width()), H = double(image.height());
    const double tx = (u.a < 0 || u.c < 0) ? W : 0, ty = (u.b < 0 || u.d < 0) ? H : 0;
    return { u.a * kx, u.b * kx, u.c * ky, u.d * ky, u.a * ox + u.c * oy + tx, u.b * ox + u.d * oy + ty };
}

std::uint32_t pixel(const CGImageRef& image, std::size_t x, std::size_t y)
{
    std::uint32_t v;
    std::memcpy(&v, image->pixel(x, y), 4);
    return v;
}

bool touches(const CGRect& shown, std::size_t x, std::size_t y)
{
    return double(x) + 1 > shown.origin.x && double(x) < shown.origin.x + shown.size.width && double(y) + 1 > shown.origin.y
        && double(y) < shown.origin.y + shown.size.height;
}

TEST(ContentsResample, OneImagePixelPerTargetPixelIsAnExactTurnOrMirror)
{
    CGImageRef image = noiseImage(37, 23, 12);
    for (const Unit& u : units) {
        SCOPED_TRACE(u.name);
        const std::size_t w = swaps(u) ? 23 : 37, h = swaps(u) ? 37 : 23;
        const CGRect all = CGRectMake(0, 0, double(w), double(h));
        for (ResampleMethod method : { ResampleMethod::fastest, ResampleMethod::baseline, ResampleMethod::perPixel }) {
            CGImageRef out = resampleContents(*image, mapFor(u, *image, 1, 1, 0, 0), w, h, all, method);
            ASSERT_TRUE(out);
            int wrong = 0;
            for (std::size_t y = 0; y < h; ++y)
                for (std::size_t x = 0; x < w; ++x) {
                    // Where the target pixel's centre lands, as whole image pixels.
                    const double cx = double(x) + 0.5, cy = double(y) + 0.5;
                    const CGAffineTransform m = mapFor(u, *image, 1, 1, 0, 0);
                    const auto ix = std::size_t(std::floor(m.a * cx + m.c * cy + m.tx));
                    const auto iy = std::size_t(std::floor(m.b * cx + m.d * cy + m.ty));
                    wrong += pixel(out, x, y) != pixel(image, ix, iy);
                }
            EXPECT_EQ(wrong, 0) << "method " << int(method);
        }
    }
}

TEST(ContentsResample, PixelsTheShownPartCutAreCoveredInPart)
{
    CGImageRef image = noiseImage(37, 23);
    // A quarter of the first column, three quarters of the last, half of the first and last rows.
    const CGRect shown = CGRectMake(0.75, 0.5, 36, 22);
    for (ResampleMethod method : { ResampleMethod::fastest, ResampleMethod::baseline, ResampleMethod::perPixel }) {
        SCOPED_TRACE("method " + std::to_string(int(method)));
        CGImageRef out = resampleContents(*image, mapFor(units[0], *image, 1, 1, 0, 0), 37, 23, shown, method);
        ASSERT_TRUE(out);
        for (auto [x, y, part] : { std::tuple { 0, 5, 64 }, { 36, 5, 192 }, { 10, 0, 128 }, { 10, 22, 128 }, { 0, 0, 32 },
                 { 36, 22, 96 }, { 10, 5, 256 } })
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(out->pixel(std::size_t(x), std::size_t(y))[c], (image->pixel(std::size_t(x), std::size_t(y))[c] * part + 128) >> 8)
                    << x << ", " << y << " channel " << c;
    }
}

TEST(ContentsResample, SeparablePassesMatchThePerPixelWalk)
{
    struct Size {
        int width, height;
        std::size_t padding;
    };
    // Odd sizes; a 32-pixel-wide image (one block of columns exactly); padded rows; two-pixel,
    // one-pixel and narrow images (the last ones take the per-pixel walk either way).
    const Size sizes[] = { { 37, 23, 0 }, { 32, 41, 0 }, { 53, 19, 20 }, { 2, 31, 0 }, { 29, 2, 4 }, { 1, 1, 0 }, { 5, 3, 0 } };
    struct Scale {
        double kx, ky, ox, oy;
    };
    // Enlarged (as the preview at the device's scale), about one to one (the window's), reduced,
    // and shifted so that the target reaches past the image's edges.
    const Scale scales[] = { { 0.379, 0.379, 0, 0 }, { 0.966, 1.03, 0.2, -0.1 }, { 2.3, 1.7, 0, 0 }, { 0.61, 0.45, -4.3, 2.6 } };
    for (const Size& size : sizes)
        for (const Unit& u : units)
            for (const Scale& s : scales)
                for (bool partly : { false, true }) {
                    SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height) + " " + u.name + " k "
                        + std::to_string(s.kx) + (partly ? " partly shown" : ""));
                    CGImageRef image = noiseImage(size.width, size.height, size.padding);
                    const double uw = swaps(u) ? size.height : size.width, uh = swaps(u) ? size.width : size.height;
                    const auto w = std::size_t(std::ceil(uw / s.kx)), h = std::size_t(std::ceil(uh / s.ky));
                    // Partly: the first and last rows and columns left out, edges between pixel centres.
                    const bool roomy = w >= 6 && h >= 6;
                    const CGRect shown = !partly ? CGRectMake(0, 0, double(w), double(h))
                        : roomy                  ? CGRectMake(1.3, 2.6, double(w) - 3.1, double(h) - 4.2)
                                                 : CGRectMake(0.3, 0.4, double(w) - 0.6, double(h) - 0.7);
                    const CGAffineTransform m = mapFor(u, *image, s.kx, s.ky, s.ox, s.oy);
                    CGImageRef reference = resampleContents(*image, m, w, h, shown, ResampleMethod::perPixel);
                    ASSERT_TRUE(reference);
                    // Both vector widths round alike: their pictures are the same to the bit.
                    CGImageRef wide = resampleContents(*image, m, w, h, shown, ResampleMethod::fastest);
                    CGImageRef narrow = resampleContents(*image, m, w, h, shown, ResampleMethod::baseline);
                    ASSERT_TRUE(wide && narrow);
                    EXPECT_EQ(std::memcmp(wide->pixels()->data(), narrow->pixels()->data(), 4 * w * h), 0);
                    for (ResampleMethod method : { ResampleMethod::fastest, ResampleMethod::baseline }) {
                        CGImageRef fast = resampleContents(*image, m, w, h, shown, method);
                        ASSERT_TRUE(fast);
                        int worst = 0, shownCount = 0, litOutside = 0;
                        for (std::size_t y = 0; y < h; ++y)
                            for (std::size_t x = 0; x < w; ++x) {
                                if (!touches(shown, x, y)) {
                                    litOutside += pixel(fast, x, y) != 0;
                                    continue;
                                }
                                ++shownCount;
                                for (int c = 0; c < 4; ++c)
                                    worst = std::max(worst, std::abs(int(fast->pixel(x, y)[c]) - int(reference->pixel(x, y)[c])));
                            }
                        EXPECT_LE(worst, 1) << "method " << int(method);
                        EXPECT_EQ(litOutside, 0) << "method " << int(method);
                        EXPECT_GT(shownCount, 0);
                    }
                }
}

TEST(ContentsResample, ReusedBuffersShowNoEarlierPictureAndSpareHeldOnes)
{
    PictureBuffers buffers;
    CGImageRef bright = noiseImage(40, 24, 0, 7), other = noiseImage(40, 24, 0, 9);
    const Unit& right = units[5];
    const CGAffineTransform toBright = mapFor(right, *bright, 0.5, 0.5, 0, 0);
    const CGRect all = CGRectMake(0, 0, 48, 80), part = CGRectMake(3.5, 6.2, 30, 61.4);

    CGImageRef first = resampleContents(*bright, toBright, 48, 80, all, ResampleMethod::fastest, &buffers);
    ASSERT_TRUE(first);
    const std::vector<std::uint8_t> firstPixels = *first->pixels();
    // While the first picture is held, the second cannot take its buffer.
    CGImageRef second = resampleContents(*other, toBright, 48, 80, all, ResampleMethod::fastest, &buffers);
    EXPECT_EQ(*first->pixels(), firstPixels);
    EXPECT_NE(*second->pixels(), firstPixels);
    EXPECT_EQ(buffers.spareCount(), 0u);

    first = nullptr;
    EXPECT_EQ(buffers.spareCount(), 1u);
    // The spare still holds the first picture's pixels; the new one is what a fresh buffer
    // would give, clear outside the shown part.
    CGImageRef third = resampleContents(*bright, toBright, 48, 80, part, ResampleMethod::fastest, &buffers);
    EXPECT_EQ(buffers.spareCount(), 0u);
    CGImageRef fresh = resampleContents(*bright, toBright, 48, 80, part);
    EXPECT_EQ(*third->pixels(), *fresh->pixels());

    // Another size: the spares of the old one are not handed out.
    second = nullptr;
    third = nullptr;
    CGImageRef smaller = resampleContents(*bright, toBright, 24, 40, CGRectMake(0, 0, 24, 40), ResampleMethod::fastest, &buffers);
    EXPECT_EQ(smaller->pixels()->size(), 4u * 24 * 40);
    EXPECT_EQ(buffers.spareCount(), 0u);
}

} // namespace
