#include <AVFoundation/media/MediaTransform.h>

#include <algorithm>
#include <cmath>

std::optional<MediaTransform> transformForOrientation(VideoOrientation orientation, int width, int height)
{
    const double w = width, h = height;
    MediaTransform t;
    double shownWidth = w;
    switch (orientation.rotationDegrees) {
    case 0: t = { 1, 0, 0, 1, 0, 0 }; break;
    case 90: t = { 0, 1, -1, 0, h, 0 }; shownWidth = h; break;
    case 180: t = { -1, 0, 0, -1, w, h }; break;
    case 270: t = { 0, -1, 1, 0, 0, w }; shownWidth = h; break;
    default: return std::nullopt;
    }
    if (orientation.mirrored) {
        // x'' = shownWidth - x'
        t.a = -t.a;
        t.c = -t.c;
        t.tx = shownWidth - t.tx;
    }
    // No negative zeros: they would compare equal anyway, but print oddly in diagnostics.
    for (double* v : { &t.a, &t.b, &t.c, &t.d, &t.tx, &t.ty })
        *v += 0.0;
    return t;
}

DisplayMatrix displayMatrixFromTransform(const MediaTransform& t)
{
    auto fixed16 = [](double v) { return static_cast<std::int32_t>(std::lround(v * 65536.0)); };
    return { fixed16(t.a), fixed16(t.b), 0, fixed16(t.c), fixed16(t.d), 0, fixed16(t.tx), fixed16(t.ty), 1 << 30 };
}

MediaTransform transformFromDisplayMatrix(const DisplayMatrix& m)
{
    auto real = [](std::int32_t v) { return v / 65536.0; };
    return { real(m[0]), real(m[1]), real(m[3]), real(m[4]), real(m[6]), real(m[7]) };
}

PixelSize transformedSize(const MediaTransform& t, int width, int height)
{
    const double w = std::abs(t.a * width) + std::abs(t.c * height);
    const double h = std::abs(t.b * width) + std::abs(t.d * height);
    return { static_cast<int>(std::lround(w)), static_cast<int>(std::lround(h)) };
}

CGImageRef applyTransform(const CGImageRef& image, const MediaTransform& t)
{
    if (!image)
        return nullptr;
    if (t.isIdentity())
        return image;
    auto unit = [](double v) { return v == -1.0 || v == 0.0 || v == 1.0; };
    if (!unit(t.a) || !unit(t.b) || !unit(t.c) || !unit(t.d) || t.a * t.d - t.b * t.c == 0)
        return nullptr;

    const int w = static_cast<int>(image->width()), h = static_cast<int>(image->height());
    const PixelSize out = transformedSize(t, w, h);
    // Pixel centres: source pixel (x, y) covers [x, x+1) x [y, y+1); its centre maps to the centre
    // of the destination pixel. The translation is recomputed from the bounding box, so whatever
    // tx/ty the file carries, the result starts at (0, 0).
    const int ox = static_cast<int>(std::min({ 0.0, t.a * w, t.c * h, t.a * w + t.c * h }));
    const int oy = static_cast<int>(std::min({ 0.0, t.b * w, t.d * h, t.b * w + t.d * h }));
    const int ia = static_cast<int>(t.a), ib = static_cast<int>(t.b), ic = static_cast<int>(t.c), id = static_cast<int>(t.d);

    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(out.width) * out.height * 4);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* src = image->row(y);
        for (int x = 0; x < w; ++x) {
            // Centre (x + 0.5, y + 0.5) maps to (a(x+.5) + c(y+.5), ...); doubled to stay integral.
            const int dx2 = ia * (2 * x + 1) + ic * (2 * y + 1) - 2 * ox;
            const int dy2 = ib * (2 * x + 1) + id * (2 * y + 1) - 2 * oy;
            const int dx = (dx2 - 1) / 2, dy = (dy2 - 1) / 2;
            std::copy_n(src + 4 * x, 4, pixels.data() + (static_cast<std::size_t>(dy) * out.width + dx) * 4);
        }
    }
    return CGImage::create(out.width, out.height, std::move(pixels), image->alphaInfo());
}
