#pragma once
// The separable resample's vector kernels, written once over a vector of N bytes (GCC vector
// extensions) and inlined into a driver built per instruction set: N = 16 for the baseline
// (SSE2 on x86-64, any 128-bit unit elsewhere), N = 32 for AVX2. Only ContentsResample.cpp
// includes this.
//
// A "line" is the run of image pixels that one target row samples along: an image row when the
// map keeps the axes, an image column when it swaps them. Taps say where along a line each
// target pixel falls; a target row is then two neighbouring lines blended.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__GNUC__)
// The vector helpers are always inlined, so their ABI never shows.
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace render::kernels {

#define KERNEL [[gnu::always_inline]] inline

// The lanes of a and b picked by `mask` (lane i of the result is lane mask[i] of a then b,
// taken modulo twice the lane count). GCC has it built in; Clang, which builds only the
// sanitizer and fuzzing variants, picks the lanes one by one.
template <class V, class M>
KERNEL V shuffle(V a, V b, M mask)
{
#if defined(__clang__)
    constexpr int lanes = int(sizeof(V) / sizeof(a[0]));
    V r;
    for (int i = 0; i < lanes; ++i) {
        const int m = int(mask[i]) % (2 * lanes);
        r[i] = m < lanes ? a[m] : b[m - lanes];
    }
    return r;
#else
    return __builtin_shuffle(a, b, mask);
#endif
}

// One sampling position along an image axis: pixels `index` and `index + 1`, the second
// weighted `weight` / 256. The last pixel is reached as the one before it at full weight, so a
// pair never reads past the edge (the axis has at least two pixels).
struct Tap {
    std::int32_t index;
    std::uint16_t weight;
};

// a and b blended by w / 256 (w from 0 to 256), four 8-bit channels at once: each channel is
// (a · (256 − w) + b · w) >> 8, which stays below 2^16.
inline std::uint32_t lerp(std::uint32_t a, std::uint32_t b, std::uint32_t w)
{
    const std::uint32_t v = 256 - w;
    std::uint32_t rb = (((a & 0x00FF00FFu) * v + (b & 0x00FF00FFu) * w) >> 8) & 0x00FF00FFu;
    std::uint32_t ag = (((a >> 8) & 0x00FF00FFu) * v + ((b >> 8) & 0x00FF00FFu) * w) & 0xFF00FF00u;
    return rb | ag;
}

inline std::uint32_t pixelAt(const std::uint8_t* p)
{
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

template <typename V>
KERNEL V load(const void* p)
{
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename V>
KERNEL void store(void* p, const V& v)
{
    std::memcpy(p, &v, sizeof v);
}

// The vector types of N bytes (spelled out per size: the attribute takes no template argument).
template <int N>
struct VectorTypes;
template <>
struct VectorTypes<16> {
    using u8 = std::uint8_t __attribute__((vector_size(16)));
    using u16 = std::uint16_t __attribute__((vector_size(16)));
    using u32 = std::uint32_t __attribute__((vector_size(16)));
    using u64 = std::uint64_t __attribute__((vector_size(16)));
};
template <>
struct VectorTypes<32> {
    using u8 = std::uint8_t __attribute__((vector_size(32)));
    using u16 = std::uint16_t __attribute__((vector_size(32)));
    using u32 = std::uint32_t __attribute__((vector_size(32)));
    using u64 = std::uint64_t __attribute__((vector_size(32)));
};

template <int N>
struct Vectors {
    using u8 = typename VectorTypes<N>::u8;
    using u16 = typename VectorTypes<N>::u16;
    using u32 = typename VectorTypes<N>::u32;
    using u64 = typename VectorTypes<N>::u64;
    static constexpr int pixels = N / 4; // per vector

    // Every channel of a and b blended as the scalar lerp does, in 16-bit lanes that each hold
    // two channels of a pixel: the even channels kept low and shifted down after the products,
    // the odd ones shifted down first and masked in place after, so that no widening or
    // narrowing shuffles are needed. `w` weighs the pixel of each lane pair (lanes 2p, 2p + 1
    // for pixel p).
    KERNEL static u8 lerp(u8 a, u8 b, u16 w)
    {
        const u16 x = u16(a), y = u16(b), v = 256 - w;
        const u16 even = ((x & 0xFF) * v + (y & 0xFF) * w) >> 8;
        const u16 odd = ((x >> 8) * v + (y >> 8) * w) & 0xFF00;
        return u8(even | odd);
    }
    KERNEL static u8 lerp(u8 a, u8 b, std::uint16_t w)
    {
        const u16 weight = w - u16 {};
        return lerp(a, b, weight);
    }

    // A square tile of `pixels` vectors turned so that vector j's pixel k lands at line k,
    // place j: two (four-pixel) or three (eight-pixel) rounds of interleaving.
    KERNEL static void transposeStore(u32* v, std::uint32_t* lines, std::size_t pitch)
    {
        if constexpr (N == 16) {
            const u32 t0 = shuffle(v[0], v[1], u32 { 0, 4, 1, 5 }), t1 = shuffle(v[0], v[1], u32 { 2, 6, 3, 7 });
            const u32 t2 = shuffle(v[2], v[3], u32 { 0, 4, 1, 5 }), t3 = shuffle(v[2], v[3], u32 { 2, 6, 3, 7 });
            store(lines, shuffle(t0, t2, u32 { 0, 1, 4, 5 }));
            store(lines + pitch, shuffle(t0, t2, u32 { 2, 3, 6, 7 }));
            store(lines + 2 * pitch, shuffle(t1, t3, u32 { 0, 1, 4, 5 }));
            store(lines + 3 * pitch, shuffle(t1, t3, u32 { 2, 3, 6, 7 }));
        } else {
            u32 t[8], u[8];
            for (int j = 0; j < 8; j += 2) {
                t[j] = shuffle(v[j], v[j + 1], u32 { 0, 8, 1, 9, 4, 12, 5, 13 });
                t[j + 1] = shuffle(v[j], v[j + 1], u32 { 2, 10, 3, 11, 6, 14, 7, 15 });
            }
            for (int j = 0; j < 8; j += 4)
                for (int k = 0; k < 2; ++k) {
                    u[j + 2 * k] = shuffle(t[j + k], t[j + k + 2], u32 { 0, 1, 8, 9, 4, 5, 12, 13 });
                    u[j + 2 * k + 1] = shuffle(t[j + k], t[j + k + 2], u32 { 2, 3, 10, 11, 6, 7, 14, 15 });
                }
            for (int k = 0; k < 4; ++k) {
                store(lines + std::size_t(k) * pitch, shuffle(u[k], u[k + 4], u32 { 0, 1, 2, 3, 8, 9, 10, 11 }));
                store(lines + std::size_t(k + 4) * pitch, shuffle(u[k], u[k + 4], u32 { 4, 5, 6, 7, 12, 13, 14, 15 }));
            }
        }
    }
};

// Run weights laid out for Vectors<N>::lerp: per group of `pixels` taps, each tap's weight in
// its pixel's two lanes. Taps past the last whole group have none (the kernels take them singly).
template <int N>
std::vector<std::uint16_t> groupWeights(const std::vector<Tap>& taps)
{
    constexpr int P = Vectors<N>::pixels;
    std::vector<std::uint16_t> weights(taps.size() / P * 2 * P);
    for (std::size_t i = 0; i < weights.size() / 2; ++i)
        std::fill_n(&weights[2 * i], 2, taps[i].weight);
    return weights;
}

// One image row sampled at `count` taps into a line.
template <int N>
KERNEL void sampleRow(const std::uint8_t* row, const Tap* taps, const std::uint16_t* weights, int count,
    std::uint32_t* line)
{
    using V = Vectors<N>;
    constexpr int P = V::pixels;
    int i = 0;
    for (; i + P <= count; i += P, weights += 2 * P) {
        // Each tap's pair of pixels read at once, then split into first and second pixels.
        typename V::u64 lo, hi;
        for (int p = 0; p < P / 2; ++p) {
            lo[p] = load<std::uint64_t>(row + 4 * taps[i + p].index);
            hi[p] = load<std::uint64_t>(row + 4 * taps[i + P / 2 + p].index);
        }
        typename V::u32 even, odd;
        if constexpr (N == 16) {
            even = typename V::u32 { 0, 2, 4, 6 };
        } else {
            even = typename V::u32 { 0, 2, 4, 6, 8, 10, 12, 14 };
        }
        odd = even + 1;
        const typename V::u32 first = shuffle(typename V::u32(lo), typename V::u32(hi), even);
        const typename V::u32 second = shuffle(typename V::u32(lo), typename V::u32(hi), odd);
        store(line + i, V::lerp(typename V::u8(first), typename V::u8(second), load<typename V::u16>(weights)));
    }
    for (; i < count; ++i)
        line[i] = lerp(pixelAt(row + 4 * taps[i].index), pixelAt(row + 4 * taps[i].index + 4), taps[i].weight);
}

constexpr int blockLines = 32;

// `blockLines` image columns from `column` on (two cache lines of each image row, so that each
// visit of a row down the image fetches more than one), each sampled at `count` taps down the
// image, into as many lines `pitch` pixels apart. Per group of taps, each
// tap's two image rows are read whole and blended, and the square tiles so made are transposed.
template <int N>
KERNEL void sampleColumns(const std::uint8_t* image, std::size_t stride, int column, const Tap* taps, int count,
    std::uint32_t* lines, std::size_t pitch)
{
    using V = Vectors<N>;
    constexpr int P = V::pixels;
    const std::uint8_t* base = image + 4 * std::size_t(column);
    int i = 0;
    for (; i + P <= count; i += P) {
        // Rows a few taps ahead are fetched early: walking down the image is a stride the
        // hardware does not predict.
        for (int j = i + 24; j < std::min(i + 24 + P, count); ++j) {
            const std::uint8_t* ahead = base + std::size_t(taps[j].index) * stride;
            for (int k = 0; k < 4 * blockLines; k += 64) {
                __builtin_prefetch(ahead + k);
                __builtin_prefetch(ahead + stride + k);
            }
            __builtin_prefetch(ahead + 4 * blockLines - 1);
            __builtin_prefetch(ahead + stride + 4 * blockLines - 1);
        }
        if constexpr (N == 16) {
            // With narrow vectors every column of the block fits in registers at once: each
            // tap's rows are found and its weight spread once for all of them.
            constexpr int tiles = blockLines / P;
            typename V::u32 tile[tiles][P];
            for (int j = 0; j < P; ++j) {
                const std::uint8_t* p = base + std::size_t(taps[i + j].index) * stride;
                const typename V::u16 w = taps[i + j].weight - typename V::u16 {};
                for (int t = 0; t < tiles; ++t)
                    tile[t][j] = typename V::u32(V::lerp(load<typename V::u8>(p + N * t), load<typename V::u8>(p + stride + N * t), w));
            }
            for (int t = 0; t < tiles; ++t)
                V::transposeStore(tile[t], lines + std::size_t(t * P) * pitch + i, pitch);
        } else {
            for (int c = 0; c < blockLines; c += P) {
                typename V::u32 tile[P];
                for (int j = 0; j < P; ++j) {
                    const std::uint8_t* p = base + std::size_t(taps[i + j].index) * stride + 4 * c;
                    tile[j] = typename V::u32(V::lerp(load<typename V::u8>(p), load<typename V::u8>(p + stride), taps[i + j].weight));
                }
                V::transposeStore(tile, lines + std::size_t(c) * pitch + i, pitch);
            }
        }
    }
    for (; i < count; ++i) {
        const std::uint8_t* p = base + std::size_t(taps[i].index) * stride;
        for (int k = 0; k < blockLines; ++k)
            lines[std::size_t(k) * pitch + i] = lerp(pixelAt(p + 4 * k), pixelAt(p + stride + 4 * k), taps[i].weight);
    }
}

// `s` over `d`, premultiplied, as the OVER operator rounds (x · y / 255 to nearest).
inline std::uint32_t over(std::uint32_t s, std::uint32_t d)
{
    const std::uint32_t keep = 255 - (s >> 24);
    if (keep == 0)
        return s;
    std::uint32_t r = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const std::uint32_t t = ((d >> shift) & 0xFF) * keep + 128;
        r |= std::min<std::uint32_t>(((s >> shift) & 0xFF) + ((t + (t >> 8)) >> 8), 255) << shift;
    }
    return r;
}

// One target row: two lines blended by `weight` / 256 and stored, the bits of `opaque` set.
template <int N>
KERNEL void blendLines(const std::uint32_t* a, const std::uint32_t* b, std::uint16_t weight, int count, std::uint32_t* out,
    std::uint32_t opaque)
{
    using V = Vectors<N>;
    int i = 0;
    for (; i + V::pixels <= count; i += V::pixels)
        store(out + i, typename V::u32(V::lerp(load<typename V::u8>(a + i), load<typename V::u8>(b + i), weight)) | opaque);
    for (; i < count; ++i)
        out[i] = lerp(a[i], b[i], weight) | opaque;
}

// The same laid over what the row holds; with `opaque` (the alpha bits) every pixel is made
// opaque and replaces it. Otherwise the row is kept in `saved` first (its cache lines are
// read for the stores anyway) and the blend stored as it is, its alpha gathered on the way: a
// row with a pixel less than opaque is then laid over the kept one pixel by pixel.
template <int N>
KERNEL void blendLinesOver(const std::uint32_t* a, const std::uint32_t* b, std::uint16_t weight, int count,
    std::uint32_t* out, std::uint32_t* saved, std::uint32_t opaque)
{
    using V = Vectors<N>;
    if (opaque) {
        // An opaque picture (its alpha bytes not to be read) replaces what is there.
        blendLines<N>(a, b, weight, count, out, opaque);
        return;
    }
    std::memcpy(saved, out, 4 * std::size_t(count));
    typename V::u32 alpha = ~typename V::u32 {};
    int i = 0;
    for (; i + V::pixels <= count; i += V::pixels) {
        const typename V::u8 v = V::lerp(load<typename V::u8>(a + i), load<typename V::u8>(b + i), weight);
        alpha &= typename V::u32(v);
        store(out + i, v);
    }
    std::uint32_t all = 0xFF000000u;
    for (int p = 0; p < V::pixels; ++p)
        all &= alpha[p];
    for (; i < count; ++i) {
        out[i] = lerp(a[i], b[i], weight);
        all &= out[i];
    }
    if ((all >> 24) == 0xFF)
        return;
    for (i = 0; i < count; ++i)
        out[i] = over(out[i], saved[i]);
}

// One target row per line tap, one target pixel per run tap, written from `out` on (the first
// row's first pixel; rows `pitch` pixels apart), stored or laid over it (`Over`); a source
// whose alpha is not to be read gives `opaque` the alpha bits. Lines are
// made into a block of `blockLines` kept in cache: image rows one by one as the target rows ask
// for them, image columns all at once.
template <int N, bool Over = false>
KERNEL void separablePasses(const std::uint8_t* src, std::size_t stride, bool swapped, int lineCount,
    const std::vector<Tap>& runTaps, const std::vector<Tap>& lineTaps, bool forwards, std::size_t pitch, std::uint8_t* out,
    std::uint32_t opaque = 0)
{
    const int count = int(runTaps.size());
    const std::size_t linePitch = runTaps.size();
    const std::vector<std::uint16_t> weights = swapped ? std::vector<std::uint16_t>() : groupWeights<N>(runTaps);
    std::vector<std::uint32_t> block(blockLines * linePitch);
    std::vector<std::uint32_t> saved(Over ? linePitch : 0);
    int first = INT_MIN; // the block holds lines first ... first + blockLines - 1
    unsigned made = 0;   // which of them are sampled
    for (std::size_t r = 0; r < lineTaps.size(); ++r) {
        const Tap tap = lineTaps[r];
        if (tap.index < first || tap.index + 1 >= first + blockLines) {
            // The next block reaches ahead in the direction the lines go.
            first = std::clamp(forwards ? tap.index : tap.index + 2 - blockLines, 0, std::max(0, lineCount - blockLines));
            made = 0;
            if (swapped) {
                sampleColumns<N>(src, stride, first, runTaps.data(), count, block.data(), linePitch);
                made = ~0u >> (32 - blockLines);
            }
        }
        for (int k : { tap.index - first, tap.index + 1 - first })
            if (!(made & (1u << k))) {
                sampleRow<N>(src + std::size_t(first + k) * stride, runTaps.data(), weights.data(), count, &block[std::size_t(k) * linePitch]);
                made |= 1u << k;
            }
        auto* row = reinterpret_cast<std::uint32_t*>(out + 4 * r * pitch);
        const std::uint32_t* a = &block[std::size_t(tap.index - first) * linePitch];
        const std::uint32_t* b = &block[std::size_t(tap.index + 1 - first) * linePitch];
        if constexpr (Over)
            blendLinesOver<N>(a, b, tap.weight, count, row, saved.data(), opaque);
        else
            blendLines<N>(a, b, tap.weight, count, row, opaque);
    }
}

#undef KERNEL

} // namespace render::kernels
