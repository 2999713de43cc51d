/*
 * Runs a caller's drawing actions on a new bitmap context and returns the result as an image or as
 * encoded bytes. The constructors funnel into one that settles the bounds and the format, and
 * imageWithActions does the work: begin the context, shift its origin, run the actions, read the
 * image, end the context. The PNG and JPEG methods go through imageWithActions too, so asking for
 * both formats runs the actions twice.
 */
#include <UIKit/UIGraphicsImageRenderer.h>

#include <Foundation/NSData.h>
#include <UIKit/UIGraphics.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIScreen.h>

#include <cmath>

UIGraphicsImageRendererFormat::UIGraphicsImageRendererFormat()
    : m_scale(UIScreen::mainScreen()->scale())
{
}

Ref<UIGraphicsImageRendererFormat> UIGraphicsImageRendererFormat::defaultFormat()
{
    return make<UIGraphicsImageRendererFormat>();
}

void UIGraphicsImageRendererFormat::setScale(CGFloat scale)
{
    // NaN fails the first comparison, so it falls back to the main screen's scale just as zero,
    // negative and infinite values do.
    m_scale = scale > 0 && std::isfinite(scale) ? scale : UIScreen::mainScreen()->scale();
}

Ref<UIImage> UIGraphicsImageRendererContext::currentImage() const
{
    return UIImage::imageWithCGImage(m_context->createImage(), m_format->scale());
}

void UIGraphicsImageRendererContext::fillRect(CGRect rect) const
{
    m_context->fillRect(rect);
}

void UIGraphicsImageRendererContext::fillRect(CGRect rect, CGBlendMode blendMode) const
{
    // The save and restore keep the blend mode from leaking into later drawing by the same
    // actions.
    m_context->saveGState();
    m_context->setBlendMode(blendMode);
    m_context->fillRect(rect);
    m_context->restoreGState();
}

void UIGraphicsImageRendererContext::strokeRect(CGRect rect) const
{
    m_context->strokeRect(rect);
}

void UIGraphicsImageRendererContext::clipToRect(CGRect rect) const
{
    m_context->clipToRect(rect);
}

UIGraphicsImageRenderer::UIGraphicsImageRenderer(CGSize size)
    : UIGraphicsImageRenderer(CGRect { CGPointZero, size }, UIGraphicsImageRendererFormat::defaultFormat())
{
}

UIGraphicsImageRenderer::UIGraphicsImageRenderer(CGRect bounds)
    : UIGraphicsImageRenderer(bounds, UIGraphicsImageRendererFormat::defaultFormat())
{
}

UIGraphicsImageRenderer::UIGraphicsImageRenderer(CGSize size, Ref<UIGraphicsImageRendererFormat> format)
    : UIGraphicsImageRenderer(CGRect { CGPointZero, size }, std::move(format))
{
}

// Standardizing turns a negative size into a positive one over the same area: {10, 10, -4, -6}
// becomes {6, 4, 4, 6}.
UIGraphicsImageRenderer::UIGraphicsImageRenderer(CGRect bounds, Ref<UIGraphicsImageRendererFormat> format)
    : m_bounds(CGRectStandardize(bounds))
    , m_format(format ? std::move(format) : UIGraphicsImageRendererFormat::defaultFormat())
{
}

Ref<UIImage> UIGraphicsImageRenderer::imageWithActions(const Actions& actions) const
{
    if (CGRectIsEmpty(m_bounds) || !std::isfinite(m_bounds.size.width) || !std::isfinite(m_bounds.size.height))
        return nullptr;
    // A private copy of the format: actions that change the format they are handed must not
    // change how this renderer's image is made.
    auto format = make<UIGraphicsImageRendererFormat>();
    format->setScale(m_format->scale());
    format->setOpaque(m_format->opaque());
    UIGraphicsBeginImageContextWithOptions(m_bounds.size, format->opaque(), format->scale());
    auto context = UIGraphicsGetCurrentContext();
    if (!context) {
        UIGraphicsEndImageContext();
        return nullptr;
    }
    // With bounds starting at (20, 30), a point drawn at (20, 30) lands on (0, 0) of the bitmap.
    context->translateCTM(-m_bounds.origin.x, -m_bounds.origin.y);
    if (actions) {
        auto rendererContext = make<UIGraphicsImageRendererContext>(context, format);
        context->saveGState();
        actions(*rendererContext);
        context->restoreGState();
    }
    // The image has to be read before the context ends, because it comes from whichever context is
    // current.
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

Ref<NSData> UIGraphicsImageRenderer::PNGDataWithActions(const Actions& actions) const
{
    return UIImagePNGRepresentation(imageWithActions(actions));
}

Ref<NSData> UIGraphicsImageRenderer::JPEGDataWithCompressionQuality(double compressionQuality, const Actions& actions) const
{
    return UIImageJPEGRepresentation(imageWithActions(actions), compressionQuality);
}
