#include <QuartzCore/private/BackdropScaling.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__GNUC__)
// The vector helpers are inlined into each driver, so their ABI never shows.
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace render {

namespace {

constexpr std::uint32_t kLow = 0x00FF00FFu;

typedef std::uint32_t Lanes4 __attribute__((vector_size(16)));
typedef std::uint32_t Lanes8 __attribute__((vector_size(32)));

// a and b blended by w / 256 (w from 0 to 256), rounded, four channels at once: each 16-bit
// half holds a channel times at most 256, so nothing carries into its neighbour. A blend of
// premultiplied pixels stays premultiplied.
template <class V>
[[gnu::always_inline]] inline V lerp(const V& a, const V& b, const V& w)
{
    const V v = 256 - w;
    const V rb = (((a & kLow) * v + (b & kLow) * w + 0x00800080u) >> 8) & kLow;
    const V ag = (((a >> 8) & kLow) * v + ((b >> 8) & kLow) * w + 0x00800080u) & ~kLow;
    return rb | ag;
}

// s times m / 255 (m from 0 to 255 per lane), each channel rounded as a division by 255.
template <class V>
[[gnu::always_inline]] inline V scaleBy(const V& s, const V& m)
{
    V rb = (s & kLow) * m + 0x00800080u;
    rb = ((rb + ((rb >> 8) & kLow)) >> 8) & kLow;
    V ag = ((s >> 8) & kLow) * m + 0x00800080u;
    ag = (ag + ((ag >> 8) & kLow)) & ~kLow;
    return rb | ag;
}

// s over d: d · (255 − s's alpha) / 255, plus s.
template <class V>
[[gnu::always_inline]] inline V over(const V& s, const V& d)
{
    return s + scaleBy(d, V(255 - (s >> 24)));
}

// Where a target pixel's centre falls between two sample pixels along one axis: the first
// index and the second's weight in 256ths (`scale` target pixels per sample pixel, the edges
// repeated outwards).
struct Tap {
    int first, second;
    std::uint32_t weight;
};

Tap tapAt(int offset, int scale, int count)
{
    // The centre (offset + ½) / scale − ½, in units of 1 / (2 · scale).
    const int n = 2 * offset + 1 - scale, d = 2 * scale;
    const int i = n >= 0 ? n / d : -((-n + d - 1) / d);
    const int frac = n - i * d;
    Tap tap { i, i + 1, std::uint32_t((frac * 256 + scale) / d) };
    if (tap.weight == 256) {
        ++tap.first;
        ++tap.second;
        tap.weight = 0;
    }
    tap.first = std::clamp(tap.first, 0, count - 1);
    tap.second = std::clamp(tap.second, 0, count - 1);
    return tap;
}

// One target row: rows a and b of the widened sample blended by w, cut by `mask` (one byte a
// pixel, null for none), then laid over (or, when `replace`, written onto) the target, a vector
// of V's lanes at a time.
template <class V>
[[gnu::always_inline]] inline void blendRow(std::uint32_t* dst, const std::uint32_t* a, const std::uint32_t* b,
    const std::uint8_t* mask, std::uint32_t w, int count, bool replace)
{
    constexpr int N = int(sizeof(V) / sizeof(std::uint32_t));
    static_assert(N == 4 || N == 8);
    const V wv = V {} + w;
    int x = 0;
    for (; x + N <= count; x += N) {
        V va, vb, vd;
        std::memcpy(&va, a + x, sizeof va);
        std::memcpy(&vb, b + x, sizeof vb);
        V s = lerp(va, vb, wv);
        if (mask) {
            V m {};
            for (int i = 0; i < N; ++i)
                m[i] = mask[x + i];
            s = scaleBy(s, m);
        }
        if (!replace) {
            std::memcpy(&vd, dst + x, sizeof vd);
            s = over(s, vd);
        }
        std::memcpy(dst + x, &s, sizeof s);
    }
    for (; x < count; ++x) {
        std::uint32_t s = lerp(a[x], b[x], w);
        if (mask)
            s = scaleBy(s, std::uint32_t(mask[x]));
        dst[x] = replace ? s : over(s, dst[x]);
    }
}

struct Rows {
    std::uint8_t* target;
    int stride;
    int x0, y0, y1, originY, scale, sampleHeight, firstRow, width;
    const std::vector<std::uint32_t>* widened; // per sample row from firstRow, `width` pixels
    const std::uint8_t* mask;                  // at (x0, y0), or null
    int maskStride;
    bool replace;
};

template <class V>
[[gnu::always_inline]] inline void blendRows(const Rows& r)
{
    for (int y = r.y0; y < r.y1; ++y) {
        const Tap tap = tapAt(y - r.originY, r.scale, r.sampleHeight);
        const std::uint32_t* a = r.widened->data() + std::size_t(tap.first - r.firstRow) * std::size_t(r.width);
        const std::uint32_t* b = r.widened->data() + std::size_t(tap.second - r.firstRow) * std::size_t(r.width);
        auto* dst = reinterpret_cast<std::uint32_t*>(r.target + std::ptrdiff_t(y) * r.stride) + r.x0;
        const std::uint8_t* mask = r.mask ? r.mask + std::ptrdiff_t(y - r.y0) * r.maskStride : nullptr;
        blendRow<V>(dst, a, b, mask, tap.weight, r.width, r.replace);
    }
}

#if defined(__x86_64__)
[[gnu::target("avx2")]] void blendRowsAVX2(const Rows& r) { blendRows<Lanes8>(r); }
#endif
void blendRowsBaseline(const Rows& r) { blendRows<Lanes4>(r); }

} // namespace

void placeScaledSample(const SamplePixels& sample, int scale, int originX, int originY, const TargetPixels& target,
    PixelRect area, double alpha, bool opaque, const MaskPixels& mask)
{
    area.x0 = std::max(area.x0, 0);
    area.y0 = std::max(area.y0, 0);
    area.x1 = std::min(area.x1, target.width);
    area.y1 = std::min(area.y1, target.height);
    const std::uint32_t fade = std::uint32_t(std::lround(std::clamp(alpha, 0.0, 1.0) * 256));
    if (area.empty() || fade == 0 || sample.width <= 0 || sample.height <= 0 || scale < 1)
        return;
    const int width = area.x1 - area.x0;

    // The sample rows the area's rows fall between, each widened to the area's columns and
    // faded once: a target row is then one blend of two of them.
    const int firstRow = tapAt(area.y0 - originY, scale, sample.height).first;
    const int lastRow = tapAt(area.y1 - 1 - originY, scale, sample.height).second;
    std::vector<Tap> columns(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x)
        columns[std::size_t(x)] = tapAt(area.x0 + x - originX, scale, sample.width);
    thread_local std::vector<std::uint32_t> widened;
    widened.resize(std::size_t(lastRow - firstRow + 1) * std::size_t(width));
    for (int row = firstRow; row <= lastRow; ++row) {
        const auto* src = reinterpret_cast<const std::uint32_t*>(sample.data + std::ptrdiff_t(row) * sample.stride);
        std::uint32_t* out = widened.data() + std::size_t(row - firstRow) * std::size_t(width);
        for (int x = 0; x < width; ++x) {
            const Tap& t = columns[std::size_t(x)];
            const std::uint32_t p = lerp(src[t.first], src[t.second], t.weight);
            out[x] = fade == 256 ? p : lerp(0u, p, fade);
        }
    }

    const std::uint8_t* maskAt = mask.data
        ? mask.data + std::ptrdiff_t(area.y0 - mask.originY) * mask.stride + (area.x0 - mask.originX)
        : nullptr;
    const Rows rows { target.data, target.stride, area.x0, area.y0, area.y1, originY, scale, sample.height, firstRow, width,
        &widened, maskAt, mask.stride, opaque && fade == 256 && !maskAt };
#if defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) {
        blendRowsAVX2(rows);
        return;
    }
#endif
    blendRowsBaseline(rows);
}

} // namespace render
