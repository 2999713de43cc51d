#pragma once
// UIKit's drawing functions around the stack of current graphics contexts.
//
// The stack: drawRect:, image contexts and image renderers push a context while they draw and
// pop it after; UIGraphicsGetCurrentContext is the top (null when nothing draws). User space of
// every context UIKit makes is in points with the origin at the top left, y down (UIKit's flip:
// the scale is already applied, nothing to undo).
//
// Image contexts: UIGraphicsBeginImageContextWithOptions(size, opaque, scale) pushes a bitmap of
// ceil(size × scale) pixels, transparent (or opaque black when `opaque`); scale 0 means the main
// screen's. UIGraphicsBeginImageContext(size) is the same at scale 1, not opaque. A size with a
// zero or negative side pushes no bitmap: the current context is null until the matching End,
// and the image is null (the device logs an error there and draws nothing). Begin and End pair
// up; an End without a Begin does nothing.
//
// Main thread only.
#include <CoreGraphics/CGContext.h>
#include <CoreGraphics/CGGeometry.h>
#include <UIKit/UIColor.h>

class UIImage;

CGContextRef UIGraphicsGetCurrentContext();
// Makes a context of the caller's current for drawing with UIKit (pairs with Pop).
void UIGraphicsPushContext(const CGContextRef& context);
void UIGraphicsPopContext();

void UIGraphicsBeginImageContext(CGSize size);
void UIGraphicsBeginImageContextWithOptions(CGSize size, bool opaque, CGFloat scale);
// What the innermost image context holds now, at its scale; null when the top of the stack is
// not an image context (or an empty one).
Ref<UIImage> UIGraphicsGetImageFromCurrentImageContext();
void UIGraphicsEndImageContext();

// Fills the rectangle with the current fill colour, replacing what is there (copy blend mode),
// so a clear colour makes it transparent.
void UIRectFill(CGRect rect);
void UIRectFillUsingBlendMode(CGRect rect, CGBlendMode blendMode);
// A one-point frame in the fill colour, inside the rectangle.
void UIRectFrame(CGRect rect);

// [color set] / [color setFill] / [color setStroke] on the current context (resolved by the
// current traits).
void UIColorSet(const UIColor& color);
void UIColorSetFill(const UIColor& color);
void UIColorSetStroke(const UIColor& color);
