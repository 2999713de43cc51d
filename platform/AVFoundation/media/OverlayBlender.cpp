/*
 * Prepares a still overlay once and then lays it over many frames cheaply. Preparation brings the
 * picture to the frame size, derives premultiplied Y, U and V planes with their alpha, and lists
 * the covered runs of each row. Blending walks only those runs, copying the opaque ones and mixing
 * the others as base * (255 - alpha) / 255 + value. The RGBA path shares the luma runs, since both
 * have one sample per pixel, while U and V share one list because their alpha is identical.
 */
#include <AVFoundation/media/OverlayBlender.h>

#include <AVFoundation/media/PictureConverter.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace media {

namespace {

// x / 255, rounded, exact for x in [0, 255 * 255].
inline std::uint8_t div255(unsigned x)
{
    // Replaces a division by shifts: 127 gives 0, 128 gives 1, and 65025 gives 65407 >> 8 = 255.
    x += 128;
    return static_cast<std::uint8_t>((x + (x >> 8)) >> 8);
}

inline std::uint8_t clampByte(double v)
{
    return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

} // namespace

std::unique_ptr<OverlayBlender> OverlayBlender::make(const CGImage& overlay, int width, int height)
{
    if (width <= 0 || height <= 0)
        return nullptr;
    std::unique_ptr<OverlayBlender> blender(new OverlayBlender);
    blender->m_width = width;
    blender->m_height = height;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    blender->m_rgba.resize(rowBytes * height);
    if (static_cast<int>(overlay.width()) == width && static_cast<int>(overlay.height()) == height) {
        // Copied row by row because the source may have padding between rows, while m_rgba is
        // tightly packed.
        for (int y = 0; y < height; ++y)
            std::memcpy(blender->m_rgba.data() + rowBytes * y, overlay.row(y), rowBytes);
    } else {
        PictureConverter converter;
        CGImageRef scaled = converter.scaleImage(overlay, width, height);
        if (!scaled)
            return nullptr;
        std::memcpy(blender->m_rgba.data(), scaled->row(0), rowBytes * height);
    }
    const bool opaqueSource = overlay.alphaInfo() == CGImageAlphaInfo::NoneSkipLast;

    // Luma at full resolution. The pixels are premultiplied, so the luma formula applied to them
    // gives alpha * (Y - 16) directly; the offset 16 is then weighted by alpha.
    Plane& py = blender->m_y;
    py.width = width;
    py.alpha.resize(static_cast<std::size_t>(width) * height);
    py.value.resize(py.alpha.size());
    for (std::size_t i = 0; i < py.alpha.size(); ++i) {
        std::uint8_t* p = &blender->m_rgba[i * 4];
        // Without a real alpha channel the fourth byte means nothing. It is overwritten in m_rgba
        // itself, so the chroma pass and the RGBA blend below also see an opaque pixel.
        if (opaqueSource)
            p[3] = 255;
        const double r = p[0], g = p[1], b = p[2], a = p[3];
        py.alpha[i] = p[3];
        // Opaque white gives 16 + 219 = 235 and opaque black 16. White at alpha 128, stored as 128
        // in each channel, gives 8 + 110 = 118.
        py.value[i] = clampByte(16.0 * a / 255.0 + 0.2568 * r + 0.5041 * g + 0.0979 * b);
    }

    // Chroma on 2 x 2 blocks: averaged premultiplied colour and averaged alpha.
    const int cw = (width + 1) / 2, ch = (height + 1) / 2;
    for (Plane* plane : { &blender->m_u, &blender->m_v }) {
        plane->width = cw;
        plane->alpha.resize(static_cast<std::size_t>(cw) * ch);
        plane->value.resize(plane->alpha.size());
    }
    for (int cy = 0; cy < ch; ++cy) {
        for (int cx = 0; cx < cw; ++cx) {
            double r = 0, g = 0, b = 0, a = 0;
            int n = 0;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    const int x = 2 * cx + dx, y = 2 * cy + dy;
                    // With an odd width or height the last block reaches past the edge and
                    // averages only the pixels that exist. Its top left pixel is always inside, so
                    // n is at least 1.
                    if (x >= width || y >= height)
                        continue;
                    const std::uint8_t* p = &blender->m_rgba[(static_cast<std::size_t>(y) * width + x) * 4];
                    r += p[0], g += p[1], b += p[2], a += p[3];
                    ++n;
                }
            // One opaque red pixel among three clear ones averages to r = a = 63.75, which gives
            // alpha 64 and V 60. Over a neutral 128 the blend yields 96 + 60 = 156, a quarter of
            // the way to pure red's 240.
            r /= n, g /= n, b /= n, a /= n;
            const std::size_t i = static_cast<std::size_t>(cy) * cw + cx;
            const std::uint8_t alpha = clampByte(a);
            blender->m_u.alpha[i] = blender->m_v.alpha[i] = alpha;
            blender->m_u.value[i] = clampByte(128.0 * a / 255.0 - 0.1482 * r - 0.2910 * g + 0.4392 * b);
            blender->m_v.value[i] = clampByte(128.0 * a / 255.0 + 0.4392 * r - 0.3678 * g - 0.0714 * b);
        }
    }
    blender->m_lumaRuns = findRuns(py, height);
    // Built from the rounded block alpha: a block averaging 0.25 rounds to 0 and is skipped, and
    // one averaging 254.75 counts as opaque.
    blender->m_chromaRuns = findRuns(blender->m_u, ch);
    return blender;
}

// Scans each row from left to right, skipping clear samples and cutting a new run wherever opacity
// changes kind. Alphas 0, 255, 255, 128, 0 give [1, 3) opaque and [3, 4) blended. Rows without
// coverage add nothing, so a fully clear plane returns an empty list.
std::vector<OverlayBlender::Run> OverlayBlender::findRuns(const Plane& plane, int rows)
{
    std::vector<Run> runs;
    for (int y = 0; y < rows; ++y) {
        const std::uint8_t* alpha = plane.alpha.data() + static_cast<std::size_t>(y) * plane.width;
        int x = 0;
        while (x < plane.width) {
            if (alpha[x] == 0) {
                ++x;
                continue;
            }
            // A run of one kind: all opaque, or all partly transparent.
            const bool opaque = alpha[x] == 255;
            const int x0 = x;
            while (x < plane.width && alpha[x] != 0 && (alpha[x] == 255) == opaque)
                ++x;
            runs.push_back({ y, x0, x, opaque });
        }
    }
    return runs;
}

void OverlayBlender::blendPlane(std::uint8_t* base, int stride, const Plane& plane, const std::vector<Run>& runs)
{
    for (const Run& run : runs) {
        // The offset is computed signed, so a negative stride, which FFmpeg uses for bottom-up
        // pictures, still works.
        std::uint8_t* dst = base + static_cast<std::ptrdiff_t>(run.row) * stride;
        const std::size_t offset = static_cast<std::size_t>(run.row) * plane.width;
        const std::uint8_t* value = plane.value.data() + offset;
        if (run.opaque) {
            std::memcpy(dst + run.x0, value + run.x0, static_cast<std::size_t>(run.x1 - run.x0));
            continue;
        }
        const std::uint8_t* alpha = plane.alpha.data() + offset;
        // The overlay value already carries its alpha, so only the base is weighted: 118 at alpha
        // 128 over a base of 16 gives 8 + 118 = 126.
        for (int x = run.x0; x < run.x1; ++x)
            dst[x] = static_cast<std::uint8_t>(std::min(255, div255(dst[x] * (255u - alpha[x])) + value[x]));
    }
}

void OverlayBlender::blend(AVFrame& frame) const
{
    blendPlane(frame.data[0], frame.linesize[0], m_y, m_lumaRuns);
    blendPlane(frame.data[1], frame.linesize[1], m_u, m_chromaRuns);
    blendPlane(frame.data[2], frame.linesize[2], m_v, m_chromaRuns);
}

void OverlayBlender::blend(std::uint8_t* pixels, std::size_t bytesPerRow) const
{
    const std::size_t rowBytes = static_cast<std::size_t>(m_width) * 4;
    for (const Run& run : m_lumaRuns) {
        std::uint8_t* dst = pixels + run.row * bytesPerRow;
        const std::uint8_t* src = m_rgba.data() + run.row * rowBytes;
        if (run.opaque) {
            std::memcpy(dst + run.x0 * 4, src + run.x0 * 4, static_cast<std::size_t>(run.x1 - run.x0) * 4);
            continue;
        }
        for (int x = run.x0; x < run.x1; ++x) {
            const unsigned inverse = 255u - src[x * 4 + 3];
            // The alpha byte goes through the same formula as the colours, which is the "source
            // over" rule for coverage. The cap matters when a colour exceeds its alpha: 200 at
            // alpha 100 over 255 sums to 355, which would otherwise wrap to 99.
            for (int c = 0; c < 4; ++c)
                dst[x * 4 + c] = static_cast<std::uint8_t>(std::min(255, div255(dst[x * 4 + c] * inverse) + src[x * 4 + c]));
        }
    }
}

} // namespace media
