#pragma once
// Whole-pixel rectangles in device space, for drawing a rounded shape in pieces: the pixels a
// shape covers completely are filled as plain rectangles (Cairo's fastest path), and only the
// pixels along its edge are rasterized. Private to the renderer.
#include <algorithm>
#include <cmath>
#include <functional>

namespace render {

struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0; // half-open
    bool empty() const { return x1 <= x0 || y1 <= y0; }
};

// The inside of a rounded rectangle from (left, top) to (right, bottom) in device pixels, whose
// corners reach `reach` pixels along each edge, as two whole-pixel rectangles: `wide` (full
// width, between the corners vertically) and `tall` (full height between the corners
// horizontally). Every pixel of either is covered completely.
struct Cross {
    PixelRect wide, tall;
};
inline Cross crossInside(double left, double top, double right, double bottom, double reach)
{
    Cross c;
    c.wide = { int(std::ceil(left)), int(std::ceil(top + reach)), int(std::floor(right)), int(std::floor(bottom - reach)) };
    c.tall = { int(std::ceil(left + reach)), int(std::ceil(top)), int(std::floor(right - reach)), int(std::floor(bottom)) };
    if (c.wide.empty())
        c.wide = {};
    if (c.tall.empty())
        c.tall = {};
    return c;
}

// Splits `area` into disjoint rectangles, row bands at the cross's edges; `inside` chooses the
// pieces within the cross or those outside it.
inline void forEachPiece(const PixelRect& area, const Cross& cross, bool inside, const std::function<void(const PixelRect&)>& fn)
{
    if (area.empty())
        return;
    int ys[6] = { area.y0, area.y1, cross.wide.y0, cross.wide.y1, cross.tall.y0, cross.tall.y1 };
    std::sort(ys, ys + 6);
    for (int i = 0; i + 1 < 6; ++i) {
        int y0 = std::max(ys[i], area.y0), y1 = std::min(ys[i + 1], area.y1);
        if (y1 <= y0)
            continue;
        // The cross's x-span on this band (the two parts overlap, so their union is one span).
        int cx0 = area.x1, cx1 = area.x0;
        for (const PixelRect* r : { &cross.wide, &cross.tall }) {
            if (!r->empty() && y0 >= r->y0 && y1 <= r->y1) {
                cx0 = std::min(cx0, r->x0);
                cx1 = std::max(cx1, r->x1);
            }
        }
        cx0 = std::max(cx0, area.x0);
        cx1 = std::min(cx1, area.x1);
        if (inside) {
            if (cx1 > cx0)
                fn({ cx0, y0, cx1, y1 });
        } else if (cx1 <= cx0) {
            fn({ area.x0, y0, area.x1, y1 });
        } else {
            if (cx0 > area.x0)
                fn({ area.x0, y0, cx0, y1 });
            if (area.x1 > cx1)
                fn({ cx1, y0, area.x1, y1 });
        }
    }
}

} // namespace render
