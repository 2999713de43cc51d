/*
 * Keeps the stack of current graphics contexts and draws simple fills and frames into its top.
 * Pushed contexts and image contexts share that one stack, marked by kind so each is removed only
 * by its own closing call. The fill, frame and colour functions look up the top on each call and
 * do nothing when there is none.
 */
#include <UIKit/UIGraphics.h>

#include <UIKit/UIImage.h>
#include <UIKit/UIScreen.h>
#include <UIKit/private/UIGraphicsContextStack.h>

#include <cmath>
#include <vector>

namespace {

struct StackEntry {
    CGContextRef context; // null for an image context of an empty size
    bool isImageContext = false;
    double scale = 1;
};

std::vector<StackEntry>& contextStack()
{
    static std::vector<StackEntry> stack;
    return stack;
}

} // namespace

namespace UIKitPrivate {

void pushGraphicsContext(const CGContextRef& context)
{
    contextStack().push_back({ context, false, 1 });
}

void popGraphicsContext()
{
    auto& stack = contextStack();
    // An image context on top is left alone, so a stray Pop cannot take away a bitmap whose End is
    // still to come.
    if (!stack.empty() && !stack.back().isImageContext)
        stack.pop_back();
}

CGContextRef currentGraphicsContext()
{
    auto& stack = contextStack();
    return stack.empty() ? nullptr : stack.back().context;
}

} // namespace UIKitPrivate

CGContextRef UIGraphicsGetCurrentContext()
{
    return UIKitPrivate::currentGraphicsContext();
}

void UIGraphicsPushContext(const CGContextRef& context)
{
    UIKitPrivate::pushGraphicsContext(context);
}

void UIGraphicsPopContext()
{
    UIKitPrivate::popGraphicsContext();
}

void UIGraphicsBeginImageContext(CGSize size)
{
    UIGraphicsBeginImageContextWithOptions(size, false, 1);
}

void UIGraphicsBeginImageContextWithOptions(CGSize size, bool opaque, CGFloat scale)
{
    // Written as a negation so NaN is caught along with zero and negative scales.
    if (!(scale > 0) || !std::isfinite(scale))
        scale = UIScreen::mainScreen()->scale();
    // The entry is pushed even when no bitmap is made, so the matching End removes this one and
    // not an outer context.
    StackEntry entry { nullptr, true, scale };
    if (size.width > 0 && size.height > 0 && std::isfinite(size.width) && std::isfinite(size.height)) {
        // Partial pixels round up: 10.5 points at scale 3 is 31.5, so 32 pixels. The small
        // subtraction keeps floating-point noise just above a whole number from adding a pixel.
        auto width = static_cast<std::size_t>(std::ceil(size.width * scale - 1e-9));
        auto height = static_cast<std::size_t>(std::ceil(size.height * scale - 1e-9));
        entry.context = CGBitmapContextCreate(nullptr, width, height, 8, 0, CGColorSpaceCreateDeviceRGB(),
            (opaque ? kCGImageAlphaNoneSkipLast : kCGImageAlphaPremultipliedLast) | kCGBitmapByteOrder32Big);
        // Lets callers draw in points whatever the pixel scale.
        if (entry.context)
            entry.context->scaleCTM(scale, scale);
    }
    contextStack().push_back(std::move(entry));
}

Ref<UIImage> UIGraphicsGetImageFromCurrentImageContext()
{
    auto& stack = contextStack();
    if (stack.empty() || !stack.back().isImageContext || !stack.back().context)
        return nullptr;
    // The context stays on the stack, so drawing can go on afterwards. Passing the scale keeps the
    // size in points: 64 pixels at scale 2 measure 32 points.
    return UIImage::imageWithCGImage(stack.back().context->createImage(), stack.back().scale);
}

void UIGraphicsEndImageContext()
{
    auto& stack = contextStack();
    if (!stack.empty() && stack.back().isImageContext)
        stack.pop_back();
}

void UIRectFillUsingBlendMode(CGRect rect, CGBlendMode blendMode)
{
    auto context = UIGraphicsGetCurrentContext();
    if (!context)
        return;
    // Saved and restored so the blend mode does not leak into the caller's later drawing.
    context->saveGState();
    context->setBlendMode(blendMode);
    context->fillRect(rect);
    context->restoreGState();
}

void UIRectFill(CGRect rect)
{
    UIRectFillUsingBlendMode(rect, CGBlendMode::copy);
}

void UIRectFrame(CGRect rect)
{
    auto context = UIGraphicsGetCurrentContext();
    if (!context)
        return;
    // A negative width or height is turned positive first, so the strips below fall inside the
    // rectangle. For origin (10, 10) and size 20 × 5 the bottom strip starts at y 14 and the right
    // one at x 29.
    rect = CGRectStandardize(rect);
    context->fillRect(CGRectMake(rect.origin.x, rect.origin.y, rect.size.width, 1));
    context->fillRect(CGRectMake(rect.origin.x, CGRectGetMaxY(rect) - 1, rect.size.width, 1));
    context->fillRect(CGRectMake(rect.origin.x, rect.origin.y, 1, rect.size.height));
    context->fillRect(CGRectMake(CGRectGetMaxX(rect) - 1, rect.origin.y, 1, rect.size.height));
}

void UIColorSet(const UIColor& color)
{
    UIColorSetFill(color);
    UIColorSetStroke(color);
}

void UIColorSetFill(const UIColor& color)
{
    if (auto context = UIGraphicsGetCurrentContext())
        context->setFillColor(color.CGColor());
}

void UIColorSetStroke(const UIColor& color)
{
    if (auto context = UIGraphicsGetCurrentContext())
        context->setStrokeColor(color.CGColor());
}
