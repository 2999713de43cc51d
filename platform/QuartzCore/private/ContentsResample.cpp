// Bilinear resampling of a picture through an affine map, per pixel or, for the maps placed
// contents use, in two separable passes over vectors (GCC vector extensions).
#include <QuartzCore/private/ContentsResample.h>
#include <QuartzCore/private/ResampleKernels.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

namespace render {

namespace {

using kernels::lerp;
using kernels::pixelAt;
using kernels::Tap;

// The tap for coordinate t (a pixel's centre at +0.5, already shifted by -0.5) on an axis of n
// pixels (at least two), edges repeated.
Tap tapAt(double t, int n)
{
    const double clamped = t > 0 ? std::min(t, double(n - 1)) : 0.0; // NaN too
    // Rounded to the nearest 1/65536 by truncation, the value being at least zero (a call to
    // llround costs more than the rest of the tap).
    const auto f = std::int64_t(clamped * 65536 + 0.5);
    Tap tap { std::int32_t(f >> 16), std::uint16_t((f >> 8) & 0xFF) };
    if (tap.index >= n - 1)
        tap = { n - 2, 256 };
    return tap;
}

// Target pixel (x, y) of the per-pixel walk: its centre mapped on its own.
std::uint32_t samplePixel(const CGImage& image, const CGAffineTransform& m, int x, int y)
{
    const int W = int(image.width()), H = int(image.height());
    const std::uint8_t* src = image.pixels()->data();
    const std::size_t stride = image.bytesPerRow();
    const double cx = x + 0.5, cy = y + 0.5;
    const double u = (m.a * cx + m.c * cy) + (m.tx - 0.5), v = (m.b * cx + m.d * cy) + (m.ty - 0.5);
    // An axis of one pixel repeats it: its pair is the pixel twice.
    const Tap tu = W > 1 ? tapAt(u, W) : Tap { 0, 0 }, tv = H > 1 ? tapAt(v, H) : Tap { 0, 0 };
    const int u1 = std::min(tu.index + 1, W - 1), v1 = std::min(tv.index + 1, H - 1);
    const std::uint8_t* r0 = src + std::size_t(tv.index) * stride;
    const std::uint8_t* r1 = src + std::size_t(v1) * stride;
    return lerp(lerp(pixelAt(r0 + 4 * tu.index), pixelAt(r0 + 4 * u1), tu.weight),
        lerp(pixelAt(r1 + 4 * tu.index), pixelAt(r1 + 4 * u1), tu.weight), tv.weight);
}

// A picture whose alpha bytes are not to be read is opaque: the bits its pixels take.
std::uint32_t opaqueBits(const CGImage& image) { return image.alphaInfo() == CGImageAlphaInfo::NoneSkipLast ? 0xFF000000u : 0; }

// The per-pixel reference: every target pixel's centre mapped on its own.
void resamplePerPixel(const CGImage& image, const CGAffineTransform& m, std::size_t width, int x0, int x1, int y0,
    int y1, std::uint8_t* out)
{
    for (int y = y0; y < y1; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(out + 4 * (std::size_t(y) * width));
        for (int x = x0; x < x1; ++x)
            row[x] = samplePixel(image, m, x, y) | opaqueBits(image);
    }
}

// What the separable passes need to know of one picture.
struct Separable {
    bool swapped;         // the map turns a quarter: target rows run down image columns
    int lineCount;        // image rows, or columns when swapped
    bool forwards;        // lines are taken in increasing order down the target
    std::vector<Tap> run; // per target column: along the line
    std::vector<Tap> line; // per target row: between lines
};

// Null when the map is not separable or the image too small for the passes (a swapped map
// needs a block's worth of columns).
std::optional<Separable> separable(const CGImage& image, const CGAffineTransform& m, int x0, int x1, int y0, int y1)
{
    const bool swapped = m.a == 0 && m.d == 0;
    if (!swapped && !(m.b == 0 && m.c == 0))
        return std::nullopt;
    const int W = int(image.width()), H = int(image.height());
    const int runLength = swapped ? H : W, lineCount = swapped ? W : H;
    if (runLength < 2 || lineCount < (swapped ? kernels::blockLines : 2))
        return std::nullopt;
    // Along a target row (x) the image coordinate on the run axis changes; down the target (y)
    // the line does. The same expressions as the per-pixel walk, so the taps agree exactly.
    const double runStep = swapped ? m.b : m.a, runStart = (swapped ? m.ty : m.tx) - 0.5;
    const double lineStep = swapped ? m.c : m.d, lineStart = (swapped ? m.tx : m.ty) - 0.5;
    Separable s { swapped, lineCount, lineStep >= 0, {}, {} };
    s.run.reserve(std::size_t(x1 - x0));
    for (int x = x0; x < x1; ++x)
        s.run.push_back(tapAt(runStep * (x + 0.5) + runStart, runLength));
    s.line.reserve(std::size_t(y1 - y0));
    for (int y = y0; y < y1; ++y)
        s.line.push_back(tapAt(lineStep * (y + 0.5) + lineStart, lineCount));
    return s;
}

template <bool Over>
void passesBaseline(const CGImage& image, const Separable& s, std::size_t pitch, std::uint8_t* out)
{
    kernels::separablePasses<16, Over>(image.pixels()->data(), image.bytesPerRow(), s.swapped, s.lineCount, s.run, s.line,
        s.forwards, pitch, out, opaqueBits(image));
}

#if defined(__x86_64__)
template <bool Over>
[[gnu::target("avx2")]] void passesAVX2(const CGImage& image, const Separable& s, std::size_t pitch, std::uint8_t* out)
{
    kernels::separablePasses<32, Over>(image.pixels()->data(), image.bytesPerRow(), s.swapped, s.lineCount, s.run, s.line,
        s.forwards, pitch, out, opaqueBits(image));
}
#endif

// Target pixels x0 ... x1 - 1 of rows y0 ... y1 - 1 written from `out` on (pixel (x0, y0);
// rows `pitch` pixels apart), stored or laid over what is there.
template <bool Over>
bool resampleSeparable(const CGImage& image, const CGAffineTransform& m, std::size_t pitch, int x0, int x1, int y0,
    int y1, std::uint8_t* out, ResampleMethod method)
{
    const std::optional<Separable> s = separable(image, m, x0, x1, y0, y1);
    if (!s)
        return false;
#if defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2 && method == ResampleMethod::fastest) {
        passesAVX2<Over>(image, *s, pitch, out);
        return true;
    }
#endif
    passesBaseline<Over>(image, *s, pitch, out);
    return true;
}

// The part of each edge pixel the shown rectangle covers, in 1/256.
struct Coverage {
    double left, right, top, bottom;
};

std::uint32_t covered(double from, double to) { return std::uint32_t(std::lround(256 * std::clamp(to - from, 0.0, 1.0))); }

// A premultiplied pixel scaled by `part` / 256.
std::uint32_t scaled(std::uint32_t pixel, std::uint32_t part)
{
    if (part >= 256)
        return pixel;
    std::uint32_t r = 0;
    for (int shift = 0; shift < 32; shift += 8)
        r |= ((((pixel >> shift) & 0xFF) * part + 128) >> 8) << shift;
    return r;
}

// Premultiplied pixels scaled by the part of them the shown rectangle covers, as a clip to it
// would: only the first and last rows and columns can be cut.
void coverEdges(std::uint8_t* out, std::size_t width, int x0, int x1, int y0, int y1, const Coverage& shown)
{
    auto scale = [&](int x, int y, std::uint32_t part) {
        auto* p = reinterpret_cast<std::uint32_t*>(out + 4 * (std::size_t(y) * width + std::size_t(x)));
        *p = scaled(*p, part);
    };
    const std::uint32_t first = covered(shown.left, std::min(double(x0 + 1), shown.right));
    const std::uint32_t last = covered(std::max(double(x1 - 1), shown.left), shown.right);
    const std::uint32_t upper = covered(shown.top, std::min(double(y0 + 1), shown.bottom));
    const std::uint32_t lower = covered(std::max(double(y1 - 1), shown.top), shown.bottom);
    auto column = [&](int x) { return x == x0 ? first : x == x1 - 1 ? last : 256u; };
    for (int y = y0; y < y1; ++y) {
        const std::uint32_t row = y == y0 ? upper : y == y1 - 1 ? lower : 256;
        if (row < 256) {
            for (int x = x0; x < x1; ++x)
                scale(x, y, column(x) * row >> 8);
        } else {
            scale(x0, y, first);
            if (x1 - 1 > x0)
                scale(x1 - 1, y, last);
        }
    }
}

} // namespace

struct PictureBuffers::Spares {
    std::mutex lock;
    std::vector<std::unique_ptr<std::vector<std::uint8_t>>> buffers;
};

PictureBuffers::PictureBuffers()
    : m_spares(std::make_shared<Spares>())
{
}

PictureBuffers::~PictureBuffers() = default;

CGImage::Pixels PictureBuffers::take(std::size_t bytes, std::uint8_t*& data)
{
    std::unique_ptr<std::vector<std::uint8_t>> buffer;
    {
        std::lock_guard guard(m_spares->lock);
        auto& spares = m_spares->buffers;
        auto fits = std::find_if(spares.begin(), spares.end(), [&](const auto& b) { return b->size() == bytes; });
        if (fits != spares.end()) {
            buffer = std::move(*fits);
            spares.erase(fits);
        } else {
            spares.clear(); // another size: the old ones will not be asked for again
        }
    }
    if (!buffer)
        buffer = std::make_unique<std::vector<std::uint8_t>>(bytes);
    data = buffer->data();
    std::weak_ptr<Spares> home = m_spares;
    // The vector itself is not const: the image only sees it so, and it comes back writable.
    return CGImage::Pixels(buffer.release(), [home](const std::vector<std::uint8_t>* released) {
        std::unique_ptr<std::vector<std::uint8_t>> back(const_cast<std::vector<std::uint8_t>*>(released));
        if (auto spares = home.lock()) {
            std::lock_guard guard(spares->lock);
            if (spares->buffers.size() < 2)
                spares->buffers.push_back(std::move(back));
        }
    });
}

std::size_t PictureBuffers::spareCount() const
{
    std::lock_guard guard(m_spares->lock);
    return m_spares->buffers.size();
}

CGImageRef resampleContents(const CGImage& image, const CGAffineTransform& toImage, std::size_t width,
    std::size_t height, const CGRect& shown, ResampleMethod method, PictureBuffers* buffers)
{
    if (width == 0 || height == 0)
        return nullptr;
    const std::size_t bytes = 4 * width * height;
    std::vector<std::uint8_t> own;
    CGImage::Pixels pixels;
    std::uint8_t* out = nullptr;
    if (buffers) {
        pixels = buffers->take(bytes, out);
    } else {
        own.resize(bytes);
        out = own.data();
    }
    // The shown rectangle, clamped to the target (NaN shows nothing), and the pixels it touches.
    auto clampTo = [](double v, std::size_t limit) { return v > 0 ? std::min(v, double(limit)) : 0.0; };
    const double left = clampTo(shown.origin.x, width), right = clampTo(shown.origin.x + shown.size.width, width);
    const double top = clampTo(shown.origin.y, height), bottom = clampTo(shown.origin.y + shown.size.height, height);
    int x0 = int(std::floor(left)), x1 = int(std::ceil(right)), y0 = int(std::floor(top)), y1 = int(std::ceil(bottom));
    if (!(left < right && top < bottom) || image.width() == 0 || image.height() == 0)
        x0 = x1 = y0 = y1 = 0;
    if (x0 < x1) {
        std::uint8_t* first = out + 4 * (std::size_t(y0) * width + std::size_t(x0));
        if (method == ResampleMethod::perPixel || !resampleSeparable<false>(image, toImage, width, x0, x1, y0, y1, first, method))
            resamplePerPixel(image, toImage, width, x0, x1, y0, y1, out);
        coverEdges(out, width, x0, x1, y0, y1, { left, right, top, bottom });
    }
    if (buffers) {
        // What lies outside the shown rectangle is cleared here (a fresh vector already is).
        const std::size_t rowBytes = 4 * width;
        std::memset(out, 0, rowBytes * std::size_t(y0));
        std::memset(out + rowBytes * std::size_t(y1), 0, rowBytes * (height - std::size_t(y1)));
        for (int y = y0; y < y1; ++y) {
            std::memset(out + rowBytes * std::size_t(y), 0, 4 * std::size_t(x0));
            std::memset(out + rowBytes * std::size_t(y) + 4 * std::size_t(x1), 0, 4 * (width - std::size_t(x1)));
        }
        return CGImage::create(width, height, rowBytes, std::move(pixels));
    }
    return CGImage::create(width, height, std::move(own));
}

bool composeContents(const CGImage& image, const CGAffineTransform& toImage, const CGRect& shown, std::uint8_t* target,
    std::size_t targetWidth, std::size_t targetHeight, std::size_t targetStride, int dx, int dy, ResampleMethod method)
{
    if (targetStride % 4 || image.width() == 0 || image.height() == 0)
        return false;
    // The shown rectangle within the target, in picture pixels (NaN shows nothing).
    auto clampTo = [](double v, double lo, double hi) { return v > lo ? std::min(v, hi) : lo; };
    const double left = clampTo(shown.origin.x, -dx, double(targetWidth) - dx);
    const double right = clampTo(shown.origin.x + shown.size.width, -dx, double(targetWidth) - dx);
    const double top = clampTo(shown.origin.y, -dy, double(targetHeight) - dy);
    const double bottom = clampTo(shown.origin.y + shown.size.height, -dy, double(targetHeight) - dy);
    if (!(left < right && top < bottom))
        return true;
    const int x0 = int(std::floor(left)), x1 = int(std::ceil(right)), y0 = int(std::floor(top)), y1 = int(std::ceil(bottom));
    // Pixels the rectangle covers whole are laid over in the separable passes; the partly
    // covered rim, one pixel wide at most, one by one.
    const int ix0 = int(std::ceil(left)), ix1 = int(std::floor(right)), iy0 = int(std::ceil(top)), iy1 = int(std::floor(bottom));
    const std::size_t pitch = targetStride / 4;
    auto at = [&](int x, int y) {
        return reinterpret_cast<std::uint32_t*>(target + targetStride * std::size_t(y + dy)) + (x + dx);
    };
    if (ix0 < ix1 && iy0 < iy1) {
        if (method == ResampleMethod::perPixel
            || !resampleSeparable<true>(image, toImage, pitch, ix0, ix1, iy0, iy1, reinterpret_cast<std::uint8_t*>(at(ix0, iy0)), method))
            return false;
    } else if (!separable(image, toImage, x0, x0 + 1, y0, y0 + 1)) {
        return false;
    }
    const std::uint32_t first = covered(left, std::min(double(x0 + 1), right));
    const std::uint32_t last = covered(std::max(double(x1 - 1), left), right);
    const std::uint32_t upper = covered(top, std::min(double(y0 + 1), bottom));
    const std::uint32_t lower = covered(std::max(double(y1 - 1), top), bottom);
    // A strip of the rim (a row or a column) resampled on its own, then each pixel scaled by
    // the part covered and laid over.
    std::vector<std::uint32_t> strip;
    auto rim = [&](int sx0, int sx1, int sy0, int sy1) {
        if (sx0 >= sx1 || sy0 >= sy1)
            return;
        const int w = sx1 - sx0;
        strip.resize(std::size_t(w) * std::size_t(sy1 - sy0));
        auto* out = reinterpret_cast<std::uint8_t*>(strip.data());
        if (method == ResampleMethod::perPixel || !resampleSeparable<false>(image, toImage, std::size_t(w), sx0, sx1, sy0, sy1, out, method))
            for (int y = sy0; y < sy1; ++y)
                for (int x = sx0; x < sx1; ++x)
                    strip[std::size_t(y - sy0) * std::size_t(w) + std::size_t(x - sx0)] = samplePixel(image, toImage, x, y) | opaqueBits(image);
        for (int y = sy0; y < sy1; ++y)
            for (int x = sx0; x < sx1; ++x) {
                const std::uint32_t column = x == x0 ? first : x == x1 - 1 ? last : 256;
                const std::uint32_t row = y == y0 ? upper : y == y1 - 1 ? lower : 256;
                std::uint32_t* p = at(x, y);
                *p = kernels::over(scaled(strip[std::size_t(y - sy0) * std::size_t(w) + std::size_t(x - sx0)], column * row >> 8), *p);
            }
    };
    // Rows above and below the whole part, then the columns beside it.
    const int innerTop = std::min(std::max(iy0, y0), y1), innerBottom = std::max(std::min(iy1, y1), innerTop);
    rim(x0, x1, y0, innerTop);
    rim(x0, x1, innerBottom, y1);
    const int innerLeft = std::min(std::max(ix0, x0), x1), innerRight = std::max(std::min(ix1, x1), innerLeft);
    rim(x0, innerLeft, innerTop, innerBottom);
    rim(innerRight, x1, innerTop, innerBottom);
    return true;
}

} // namespace render
