// Freehand drawing: drawing mode on and off, the controller's own touch handlers, and the
// segments burnt into the overlay layer's image. The drawing is one image at scale 1 (one
// image unit per point) of tempImageView's size; every segment redraws it whole.
#include <Tavik/editor/PhotoEditorViewController.h>

#include <CoreGraphics/CGContext.h>
#include <UIKit/UIGraphics.h>
#include <UIKit/UITouch.h>

void PhotoEditorViewController::pencilButtonTapped()
{
    isDrawing = true;
    tempImageView->setUserInteractionEnabled(false);
    showEditingControls();
}

void PhotoEditorViewController::doneButtonTapped()
{
    view()->endEditing(true);
    doneButton->setHidden(true);
    setSliderHidden(true);
    tempImageView->setUserInteractionEnabled(true);
    topToolbar->setHidden(false);
    bottomToolbar->setHidden(false);
    sidebarView->setHidden(false);
    isDrawing = false;
}

void PhotoEditorViewController::clearButtonTapped()
{
    tempImageView->setImage(nullptr);
    auto objects = tempImageView->subviews();
    for (const auto& object : objects)
        object->removeFromSuperview();
}

void PhotoEditorViewController::touchesBegan(const UITouchSet& touches, const Ref<UIEvent>&)
{
    if (!isDrawing)
        return;
    swiped = false;
    if (touches.empty())
        return;
    lastPoint = touches.front()->locationInView(tempImageView);
}

void PhotoEditorViewController::touchesMoved(const UITouchSet& touches, const Ref<UIEvent>&)
{
    if (!isDrawing)
        return;
    swiped = true;
    if (touches.empty())
        return;
    CGPoint point = touches.front()->locationInView(canvasView);
    // A finger that was already down when drawing began has no start point: the stroke starts
    // where it is now.
    strokeSegment(lastPoint.value_or(point), point);
    lastPoint = point;
}

void PhotoEditorViewController::touchesEnded(const UITouchSet& touches, const Ref<UIEvent>&)
{
    if (!isDrawing || swiped)
        return;
    if (!lastPoint && !touches.empty())
        lastPoint = touches.front()->locationInView(tempImageView);
    if (lastPoint)
        strokeSegment(*lastPoint, *lastPoint); // the round caps make the zero-length segment a dot
}

void PhotoEditorViewController::strokeSegment(CGPoint from, CGPoint to)
{
    CGSize size = tempImageView->frame().size;
    UIGraphicsBeginImageContext(size);
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context) {
        UIGraphicsEndImageContext();
        return;
    }
    if (const auto& drawing = tempImageView->image())
        drawing->drawInRect(CGRectMake(0, 0, size.width, size.height));
    CGContextMoveToPoint(context, from.x, from.y);
    CGContextAddLineToPoint(context, to.x, to.y);
    CGContextSetLineCap(context, kCGLineCapRound);
    CGContextSetLineWidth(context, strokeWidth);
    CGContextSetStrokeColorWithColor(context, drawColor.CGColor());
    CGContextSetBlendMode(context, CGBlendMode::normal);
    CGContextStrokePath(context);
    tempImageView->setImage(UIGraphicsGetImageFromCurrentImageContext());
    UIGraphicsEndImageContext();
}
