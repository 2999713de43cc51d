/*
 * Draws the check mark as a single path, scaled from the view's width and handed to the shared
 * stroke helper.
 */
#include <Tavik/indicator/HUDIndicatorIconDoneView.h>

#include <Tavik/indicator/HUDIndicatorIconStroke.h>

CGPath HUDIndicatorIconDoneView::checkMarkPath(CGFloat w)
{
    CGPath path;
    path.moveTo({ 0.196 * w, 0.527 * w });
    path.addLineTo({ 0.47 * w, 0.777 * w });
    path.addLineTo({ 0.99 * w, 0.25 * w });
    return path;
}

void HUDIndicatorIconDoneView::animate()
{
    HUDIndicatorIconStroke::add(*this, checkMarkPath(frame().size.width), strokeDuration);
}
