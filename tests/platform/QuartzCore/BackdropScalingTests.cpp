// Scaling a blurred sample back over a surface: against a per-pixel bilinear reference in
// floating point (edges repeated outwards, faded, laid over), for several scales, odd sizes, a
// box that starts off the target, partial areas and alphas; pixels outside the area are left
// alone, and an opaque sample at full alpha replaces what was there.
#include <QuartzCore/private/BackdropScaling.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using render::PixelRect;

struct Pixels {
    int width, height, stride;
    std::vector<std::uint8_t> bytes;
    Pixels(int w, int h)
        : width(w)
        , height(h)
        , stride(4 * w + 8)
        , bytes(std::size_t(stride) * std::size_t(h))
    {
    }
    std::uint8_t* at(int x, int y) { return bytes.data() + std::ptrdiff_t(y) * stride + 4 * x; }
};

// Premultiplied noise (channel bytes B, G, R, A as in memory on little-endian); opaque when asked.
Pixels noise(int w, int h, std::uint32_t seed, bool opaque)
{
    Pixels p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint32_t v = (std::uint32_t(x) * 73856093u) ^ (std::uint32_t(y) * 19349663u) ^ seed;
            v ^= v >> 13;
            v *= 0x5bd1e995u;
            v ^= v >> 15;
            const std::uint8_t a = opaque ? 255 : std::uint8_t(v >> 24);
            std::uint8_t* q = p.at(x, y);
            for (int c = 0; c < 3; ++c)
                q[c] = std::uint8_t(((v >> (8 * c)) & 0xFF) * a / 255);
            q[3] = a;
        }
    return p;
}

double sampleAt(Pixels& s, double sx, double sy, int c)
{
    auto clampTo = [](double v, int n) { return std::clamp(v, 0.0, double(n - 1)); };
    sx = clampTo(sx, s.width);
    sy = clampTo(sy, s.height);
    const int x0 = int(std::floor(sx)), y0 = int(std::floor(sy));
    const int x1 = std::min(x0 + 1, s.width - 1), y1 = std::min(y0 + 1, s.height - 1);
    const double fx = sx - x0, fy = sy - y0;
    const double top = s.at(x0, y0)[c] * (1 - fx) + s.at(x1, y0)[c] * fx;
    const double bottom = s.at(x0, y1)[c] * (1 - fx) + s.at(x1, y1)[c] * fx;
    return top * (1 - fy) + bottom * fy;
}

void place(Pixels& sample, int scale, int ox, int oy, Pixels& target, PixelRect area, double alpha, bool opaque)
{
    render::placeScaledSample({ sample.bytes.data(), sample.width, sample.height, sample.stride }, scale, ox, oy,
        { target.bytes.data(), target.width, target.height, target.stride }, area, alpha, opaque);
}

TEST(BackdropScaling, MatchesABilinearReferenceLaidOver)
{
    struct Case {
        int scale, sampleW, sampleH, ox, oy;
        PixelRect area;
        double alpha;
        bool opaqueSample;
    };
    const Case cases[] = {
        { 1, 9, 7, 3, 2, { 0, 0, 40, 30 }, 1, false },    // one to one: the sample itself, laid over
        { 2, 9, 7, 3, 2, { 0, 0, 40, 30 }, 1, false },
        { 3, 11, 5, -4, 1, { 0, 0, 40, 30 }, 0.8, false }, // starts left of the target
        { 16, 4, 3, 1, 0, { 5, 3, 37, 29 }, 0.5, false },  // large scale, partial area
        { 5, 7, 6, 0, 0, { 7, 9, 8, 10 }, 1, true },       // a single pixel
        { 4, 12, 9, 2, 3, { 2, 3, 40, 30 }, 0.3, true },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE("scale " + std::to_string(k.scale) + " alpha " + std::to_string(k.alpha));
        Pixels sample = noise(k.sampleW, k.sampleH, 7u * std::uint32_t(k.scale), k.opaqueSample);
        Pixels target = noise(40, 30, 99, false);
        const Pixels before = target;
        place(sample, k.scale, k.ox, k.oy, target, k.area, k.alpha, k.opaqueSample);
        int worst = 0, outsideChanged = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                Pixels& b = const_cast<Pixels&>(before);
                const bool inside = x >= k.area.x0 && x < k.area.x1 && y >= k.area.y0 && y < k.area.y1;
                if (!inside) {
                    outsideChanged += !std::equal(b.at(x, y), b.at(x, y) + 4, target.at(x, y));
                    continue;
                }
                const double sx = (x - k.ox + 0.5) / k.scale - 0.5, sy = (y - k.oy + 0.5) / k.scale - 0.5;
                const double sa = sampleAt(sample, sx, sy, 3) * k.alpha;
                for (int c = 0; c < 4; ++c) {
                    const double s = sampleAt(sample, sx, sy, c) * k.alpha;
                    const double expected = s + b.at(x, y)[c] * (1 - sa / 255);
                    worst = std::max(worst, int(std::lround(std::abs(expected - target.at(x, y)[c]))));
                }
            }
        // Three roundings to a level (across, down, the fade) and one in laying over.
        EXPECT_LE(worst, 2);
        EXPECT_EQ(outsideChanged, 0);
    }
}

TEST(BackdropScaling, AnOpaqueSampleAtFullAlphaReplacesTheTargetAndAClearFadeDrawsNothing)
{
    Pixels sample = noise(6, 5, 3, true);
    Pixels target = noise(24, 20, 5, false);
    place(sample, 4, 0, 0, target, { 0, 0, 24, 20 }, 1, true);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 24; ++x)
            ASSERT_EQ(target.at(x, y)[3], 255) << x << "," << y;
    // Pixel centres of the sample land at 1.5 + 4i: the second target pixel of a block
    // blends its sample with a neighbour at 3/8 or 5/8, the corner repeats the sample.
    EXPECT_TRUE(std::equal(sample.at(0, 0), sample.at(0, 0) + 4, target.at(0, 0)));
    EXPECT_TRUE(std::equal(sample.at(5, 4), sample.at(5, 4) + 4, target.at(23, 19)));

    const Pixels before = target;
    place(sample, 4, 0, 0, target, { 0, 0, 24, 20 }, 0, true);
    EXPECT_EQ(before.bytes, target.bytes);
}

} // namespace
