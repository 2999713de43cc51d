/*
 * Draws the cross as two separate paths. Each gets its own layer, so both diagonals grow together;
 * in one path they would be drawn in turn.
 */
#include <Tavik/indicator/HUDIndicatorIconErrorView.h>

#include <Tavik/indicator/HUDIndicatorIconStroke.h>

std::array<CGPath, 2> HUDIndicatorIconErrorView::crossPaths(CGFloat w)
{
    CGPath down;
    down.moveTo({ 0, 0 });
    down.addLineTo({ w, w });
    CGPath up;
    up.moveTo({ 0, w });
    up.addLineTo({ w, 0 });
    return { down, up };
}

void HUDIndicatorIconErrorView::animate()
{
    for (CGPath& path : crossPaths(frame().size.width))
        HUDIndicatorIconStroke::add(*this, std::move(path), strokeDuration);
}
