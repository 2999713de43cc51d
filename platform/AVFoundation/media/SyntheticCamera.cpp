#include <AVFoundation/media/SyntheticCamera.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

const std::array<SyntheticColour, SyntheticCamera::barCount>& SyntheticCamera::barColours()
{
    static const std::array<SyntheticColour, barCount> colours { {
        { 255, 255, 255 }, { 255, 255, 0 }, { 0, 255, 255 }, { 0, 255, 0 },
        { 255, 0, 255 }, { 255, 0, 0 }, { 0, 0, 255 }, { 0, 0, 0 },
    } };
    return colours;
}

std::unique_ptr<SyntheticCamera> SyntheticCamera::make(int width, int height, std::string caption)
{
    if (width < 2 || height < 2 || width > maxWidth || height > maxHeight
        || static_cast<long>(width) * height > 3840L * 2160)
        return nullptr;
    return std::unique_ptr<SyntheticCamera>(new SyntheticCamera(width, height, std::move(caption)));
}

SyntheticCamera::SyntheticCamera(int width, int height, std::string caption)
    : m_width(width)
    , m_height(height)
    , m_caption(std::move(caption))
    , m_barsRow(static_cast<std::size_t>(width) * 8)
    , m_rampRow(static_cast<std::size_t>(width) * 4)
{
    for (int x = 0; x < 2 * width; ++x) {
        const SyntheticColour c = barColours()[static_cast<std::size_t>((x % width) * barCount / width)];
        std::uint8_t* p = &m_barsRow[static_cast<std::size_t>(x) * 4];
        p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = 255;
    }
    for (int x = 0; x < width; ++x) {
        const auto v = static_cast<std::uint8_t>(x * 255 / (width - 1));
        std::uint8_t* p = &m_rampRow[static_cast<std::size_t>(x) * 4];
        p[0] = p[1] = p[2] = v, p[3] = 255;
    }
}

int SyntheticCamera::shiftAt(double seconds) const
{
    // One bar width per second, wrapping after all eight.
    const double period = barCount;
    double phase = std::fmod(seconds, period);
    if (phase < 0)
        phase += period;
    return static_cast<int>(std::floor(phase * m_width / period)) % m_width;
}

int SyntheticCamera::barIndexAt(int x, double seconds) const
{
    const int source = ((x - shiftAt(seconds)) % m_width + m_width) % m_width;
    return source * barCount / m_width;
}

CGImageRef SyntheticCamera::frameAt(double seconds) const
{
    const std::size_t rowBytes = static_cast<std::size_t>(m_width) * 4;
    std::vector<std::uint8_t> pixels(rowBytes * m_height);
    const int shift = shiftAt(seconds);
    const std::uint8_t* barsSource = m_barsRow.data() + static_cast<std::size_t>(m_width - shift) * 4;
    const int bars = barsHeight();
    for (int y = 0; y < m_height; ++y)
        std::memcpy(pixels.data() + rowBytes * y, y < bars ? barsSource : m_rampRow.data(), rowBytes);

    // Cairo sees these RGBA bytes as its native-endian ARGB (B, G, R, A on little-endian
    // machines). The text is drawn in greys only, which read the same in either byte order, so the
    // buffer needs no swizzle.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(pixels.data(), CAIRO_FORMAT_ARGB32, m_width, m_height,
        static_cast<int>(rowBytes));
    cairo_t* cr = cairo_create(surface);
    const double fontSize = std::max(6.0, std::min(m_width, m_height) / 14.0);
    char clock[32];
    std::snprintf(clock, sizeof clock, "%.2f s", seconds);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, fontSize);
    const double margin = fontSize * 0.4;
    const double boxWidth = std::min(m_width / 3.0, fontSize * 6.0);
    const double boxHeight = std::min(m_height / 3.0, fontSize * 2.0 + margin * 3);
    cairo_rectangle(cr, 0, 0, boxWidth, boxHeight);
    cairo_clip(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.8);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_move_to(cr, margin, margin + fontSize * 0.8);
    cairo_show_text(cr, m_caption.c_str());
    cairo_move_to(cr, margin, margin * 2 + fontSize * 1.8);
    cairo_show_text(cr, clock);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    return CGImage::create(m_width, m_height, std::move(pixels));
}
