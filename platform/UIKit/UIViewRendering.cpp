/*
 * Draws a view's layer tree into a graphics context. UIViewSnapshotImage asks an image renderer
 * for a context and calls UIViewDrawHierarchyInRect inside its callback, which finds its target
 * through UIGraphicsGetCurrentContext. Both drawing functions have stale layers redraw their
 * contents before renderInContext runs.
 */
#include <UIKit/UIViewRendering.h>

#include <QuartzCore/CALayer.h>
#include <UIKit/UIGraphics.h>
#include <UIKit/UIGraphicsImageRenderer.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIView.h>

bool UIViewDrawHierarchyInRect(UIView& view, CGRect rect, bool afterScreenUpdates)
{
    auto context = UIGraphicsGetCurrentContext();
    CGRect bounds = view.bounds();
    rect = CGRectStandardize(rect);
    if (!context || CGRectIsEmpty(bounds) || CGRectIsEmpty(rect))
        return false;
    if (afterScreenUpdates)
        view.layoutIfNeeded();
    view.layer()->displayTreeIfNeeded();
    context->saveGState();
    context->translateCTM(rect.origin.x, rect.origin.y);
    // Dividing is possible because empty bounds were turned away above. A view 100 points wide
    // drawn into a rect 50 points wide gets an x scale of 0.5.
    context->scaleCTM(rect.size.width / bounds.size.width, rect.size.height / bounds.size.height);
    view.layer()->renderInContext(context);
    context->restoreGState();
    return true;
}

void UILayerRenderInContext(CALayer& layer, const CGContextRef& context)
{
    if (!context)
        return;
    layer.displayTreeIfNeeded();
    layer.renderInContext(context);
}

Ref<UIImage> UIViewSnapshotImage(UIView& view, double scale)
{
    CGRect bounds = view.bounds();
    if (CGRectIsEmpty(bounds))
        return nullptr;
    auto format = UIGraphicsImageRendererFormat::defaultFormat();
    // Zero or a negative scale leaves the default format's scale in place.
    if (scale > 0)
        format->setScale(scale);
    auto renderer = make<UIGraphicsImageRenderer>(CGRect { CGPointZero, bounds.size }, format);
    return renderer->imageWithActions([&](UIGraphicsImageRendererContext&) {
        UIViewDrawHierarchyInRect(view, CGRect { CGPointZero, bounds.size }, true);
    });
}

bool UIView::drawViewHierarchyInRect(CGRect rect, bool afterScreenUpdates)
{
    return UIViewDrawHierarchyInRect(*this, rect, afterScreenUpdates);
}
