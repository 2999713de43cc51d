#include <AVFoundation/media/SyntheticCamera.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>

namespace {

constexpr std::size_t poolSize = 3;

std::uint32_t packed(SyntheticColour c)
{
    const std::uint8_t bytes[4] = { c.r, c.g, c.b, 255 };
    std::uint32_t value;
    std::memcpy(&value, bytes, 4);
    return value;
}

bool quarter(SensorTurn turn)
{
    return turn == SensorTurn::clockwise || turn == SensorTurn::counterClockwise;
}

struct Point {
    int x, y;
};

// Where pixel (x, y) of the upright view (vw x vh) lies in the sensor's picture.
Point sensorPoint(SensorTurn turn, int x, int y, int vw, int vh)
{
    switch (turn) {
    case SensorTurn::none:
        return { x, y };
    case SensorTurn::clockwise:
        return { vh - 1 - y, x };
    case SensorTurn::halfTurn:
        return { vw - 1 - x, vh - 1 - y };
    case SensorTurn::counterClockwise:
        return { y, vw - 1 - x };
    }
    return { x, y };
}

int scaled(double fraction, int side)
{
    return static_cast<int>(std::lround(fraction * side));
}

} // namespace

const std::array<SyntheticColour, SyntheticCamera::barCount>& SyntheticCamera::barColours()
{
    static const std::array<SyntheticColour, barCount> colours { {
        { 255, 255, 255 }, { 255, 255, 0 }, { 0, 255, 255 }, { 0, 255, 0 }, { 255, 0, 255 }, { 255, 0, 0 }, { 0, 0, 255 },
    } };
    return colours;
}

SyntheticColour SyntheticCamera::worldColourAt(double u, double v)
{
    u = std::clamp(u, 0.0, 1.0);
    if (v < SyntheticLayout::barsBottom)
        return barColours()[std::min(barCount - 1, static_cast<int>(u * barCount))];
    const auto grey = static_cast<std::uint8_t>(std::lround(u * 255));
    return { grey, grey, grey };
}

std::unique_ptr<SyntheticCamera> SyntheticCamera::make(int width, int height, std::string caption)
{
    if (width < 2 || height < 2 || width > maxSide || height > maxSide)
        return nullptr;
    return std::unique_ptr<SyntheticCamera>(new SyntheticCamera(width, height, std::move(caption)));
}

SyntheticCamera::SyntheticCamera(int width, int height, std::string caption)
    : m_width(width)
    , m_height(height)
    , m_caption(std::move(caption))
    , m_pool(std::make_shared<Pool>())
{
}

const SyntheticCamera::Buffer& SyntheticCamera::staticPicture(SensorTurn turn)
{
    if (m_static && m_staticTurn == turn)
        return m_static;
    const int vw = quarter(turn) ? m_height : m_width; // the upright view
    const int vh = quarter(turn) ? m_width : m_height;
    const int barsEnd = scaled(SyntheticLayout::barsBottom, vh);
    auto colourOfView = [&](int x, int y) {
        const double u = vw > 1 ? static_cast<double>(x) / (vw - 1) : 0.0;
        // Bars by pixel column (equal widths), the ramp by position.
        if (y < barsEnd)
            return packed(barColours()[static_cast<std::size_t>(x * barCount / vw)]);
        return packed(worldColourAt(u, 1.0));
    };
    // Not reused in place: frames handed out may still share the old picture's buffer.
    auto pixels = std::make_shared<std::vector<std::uint8_t>>(static_cast<std::size_t>(m_width) * m_height * 4);
    auto* out = reinterpret_cast<std::uint32_t*>(pixels->data());
    const std::size_t w = static_cast<std::size_t>(m_width);
    if (!quarter(turn)) {
        // Sensor rows are view rows (reversed for a half turn): two rows, copied.
        std::vector<std::uint32_t> bars(w), ramp(w);
        for (int x = 0; x < vw; ++x) {
            const int sx = turn == SensorTurn::halfTurn ? vw - 1 - x : x;
            bars[static_cast<std::size_t>(sx)] = colourOfView(x, 0);
            ramp[static_cast<std::size_t>(sx)] = colourOfView(x, vh - 1);
        }
        for (int y = 0; y < m_height; ++y) {
            const int vy = turn == SensorTurn::halfTurn ? vh - 1 - y : y;
            std::memcpy(out + w * static_cast<std::size_t>(y), vy < barsEnd ? bars.data() : ramp.data(), w * 4);
        }
    } else {
        // Each sensor row is one column of the view: its bar colour, then its grey.
        for (int y = 0; y < m_height; ++y) {
            const int vx = turn == SensorTurn::clockwise ? y : vw - 1 - y;
            const std::uint32_t bar = colourOfView(vx, 0), grey = colourOfView(vx, vh - 1);
            std::uint32_t* row = out + w * static_cast<std::size_t>(y);
            for (int x = 0; x < m_width; ++x) {
                const int vy = turn == SensorTurn::clockwise ? vh - 1 - x : x;
                row[x] = vy < barsEnd ? bar : grey;
            }
        }
    }
    m_static = std::move(pixels);
    m_staticTurn = turn;
    return m_static;
}

struct SyntheticCamera::Pool {
    std::mutex lock;
    // Pixels of frames that are gone, each showing the static picture of its turn and an old
    // clock whose text lies in the area: only that area and the new text need drawing again.
    struct Idle {
        std::unique_ptr<std::vector<std::uint8_t>> pixels;
        SensorTurn turn;
        BoxArea text;
    };
    std::vector<Idle> idle;
};

SyntheticCamera::Canvas SyntheticCamera::bufferFor(SensorTurn turn)
{
    constexpr BoxArea wholeBox { 0, 0, maxSide, maxSide };
    const Buffer& picture = staticPicture(turn);
    std::optional<Pool::Idle> reused;
    {
        std::lock_guard guard(m_pool->lock);
        if (!m_pool->idle.empty()) {
            reused = std::move(m_pool->idle.back());
            m_pool->idle.pop_back();
        }
    }
    if (!reused)
        return { std::make_unique<std::vector<std::uint8_t>>(*picture), wholeBox };
    if (reused->turn != turn) {
        std::memcpy(reused->pixels->data(), picture->data(), picture->size());
        return { std::move(reused->pixels), wholeBox };
    }
    return { std::move(reused->pixels), reused->text };
}

SyntheticCamera::BoxArea SyntheticCamera::drawClock(std::vector<std::uint8_t>& pixels, SensorTurn turn, double seconds, BoxArea stale)
{
    const int vw = quarter(turn) ? m_height : m_width;
    const int vh = quarter(turn) ? m_width : m_height;
    const int left = scaled(SyntheticLayout::boxLeft, vw), right = std::max(left + 1, scaled(SyntheticLayout::boxRight, vw));
    const int top = scaled(SyntheticLayout::boxTop, vh), bottom = std::max(top + 1, scaled(SyntheticLayout::boxBottom, vh));
    const int bw = right - left, bh = bottom - top;
    // Painted whole below, so the old box's pixels need no clearing.
    m_box.resize(static_cast<std::size_t>(bw) * bh);

    char text[96];
    std::snprintf(text, sizeof text, "%s  %.2f s", m_caption.c_str(), seconds);
    BoxArea ink;
    {
        // Cairo's and FreeType's font caches are shared by every camera in the process.
        static std::mutex fonts;
        std::lock_guard guard(fonts);
        // Cairo sees these bytes as native-endian ARGB; the box is drawn in greys only, which
        // read the same in RGBA.
        cairo_surface_t* surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(m_box.data()),
            CAIRO_FORMAT_ARGB32, bw, bh, bw * 4);
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 0.1, 0.1, 0.1); // opaque: every pixel of the box is set
        cairo_paint(cr);
        cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
        cairo_set_font_size(cr, std::max(4.0, bh * 0.6));
        cairo_text_extents_t extents;
        cairo_text_extents(cr, text, &extents);
        // Shrunk to fit the box's width, centred.
        if (extents.x_advance > bw * 0.92) {
            cairo_set_font_size(cr, std::max(2.0, bh * 0.6 * bw * 0.92 / extents.x_advance));
            cairo_text_extents(cr, text, &extents);
        }
        const double x = (bw - extents.x_advance) / 2 - extents.x_bearing;
        const double y = (bh - extents.height) / 2 - extents.y_bearing;
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_move_to(cr, x, y);
        cairo_show_text(cr, text);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        cairo_surface_destroy(surface);
        // The ink's bounds, with a margin for antialiasing and hinting.
        constexpr int margin = 3;
        ink = { static_cast<int>(std::floor(x + extents.x_bearing)) - margin, static_cast<int>(std::floor(y + extents.y_bearing)) - margin,
            static_cast<int>(std::ceil(x + extents.x_bearing + extents.width)) + margin,
            static_cast<int>(std::ceil(y + extents.y_bearing + extents.height)) + margin };
    }
    // Outside the old and the new text the box is its plain background already.
    const int x0 = std::clamp(std::min(ink.x0, stale.x0), 0, bw), x1 = std::clamp(std::max(ink.x1, stale.x1), 0, bw);
    const int y0 = std::clamp(std::min(ink.y0, stale.y0), 0, bh), y1 = std::clamp(std::max(ink.y1, stale.y1), 0, bh);
    auto* out = reinterpret_cast<std::uint32_t*>(pixels.data());
    if (!quarter(turn)) {
        for (int y = y0; y < y1; ++y) {
            const std::uint32_t* from = &m_box[static_cast<std::size_t>(y) * bw + x0];
            const Point first = sensorPoint(turn, left + x0, top + y, vw, vh);
            std::uint32_t* to = &out[static_cast<std::size_t>(first.y) * m_width + first.x];
            if (turn == SensorTurn::none)
                std::memcpy(to, from, static_cast<std::size_t>(x1 - x0) * 4);
            else
                std::reverse_copy(from, from + (x1 - x0), to - (x1 - x0 - 1));
        }
        return ink;
    }
    // A quarter turn puts box rows into sensor columns: copied in tiles, so that the rows of both
    // pictures a tile touches stay in the caches while it is copied.
    constexpr int tile = 64;
    for (int ty = y0; ty < y1; ty += tile) {
        for (int tx = x0; tx < x1; tx += tile) {
            const int yEnd = std::min(y1, ty + tile), xEnd = std::min(x1, tx + tile);
            for (int y = ty; y < yEnd; ++y) {
                for (int x = tx; x < xEnd; ++x) {
                    const Point p = sensorPoint(turn, left + x, top + y, vw, vh);
                    out[static_cast<std::size_t>(p.y) * m_width + p.x] = m_box[static_cast<std::size_t>(y) * bw + x];
                }
            }
        }
    }
    return ink;
}

CGImageRef SyntheticCamera::frameAt(double seconds, SensorTurn turn)
{
    Canvas canvas = bufferFor(turn);
    const BoxArea text = drawClock(*canvas.pixels, turn, seconds, canvas.stale);
    // When the frame's last image goes - on whatever thread showed or encoded it - its pixels
    // return to the pool (under its lock, so the next frame sees every read of them finished).
    std::shared_ptr<const std::vector<std::uint8_t>> shared(canvas.pixels.release(),
        [pool = m_pool, turn, text](const std::vector<std::uint8_t>* done) {
            std::unique_ptr<std::vector<std::uint8_t>> owned(const_cast<std::vector<std::uint8_t>*>(done));
            std::lock_guard guard(pool->lock);
            if (pool->idle.size() < poolSize)
                pool->idle.push_back({ std::move(owned), turn, text });
        });
    const std::size_t w = static_cast<std::size_t>(m_width), h = static_cast<std::size_t>(m_height);
    return CGImage::create(w, h, w * 4, std::move(shared));
}
