#pragma once
// UIGraphicsImageRenderer: makes images by running drawing actions on a fresh bitmap context.
//
// The format: scale (pixels per point; the main screen's by default, 0 also meaning that) and
// opaque (false by default: the bitmap starts transparent). The bounds: a rectangle in points;
// its origin is what the context's (0, 0) of drawing space is translated to, so drawing at the
// bounds' origin lands at the image's top-left. During imageWithActions: the context is also the
// current one (UIGraphicsGetCurrentContext), top-left origin, in points.
//
// An empty bounds makes no image: imageWithActions: returns null without running the actions.
//
// Main thread only.
#include <CoreGraphics/CGContext.h>
#include <ObjC/NSObject.h>
#include <UIKit/UIColor.h>

#include <functional>

class NSData;
class UIImage;

class UIGraphicsImageRendererFormat : public NSObject {
public:
    OBJC_CLASS(UIGraphicsImageRendererFormat, NSObject)

    UIGraphicsImageRendererFormat();
    static Ref<UIGraphicsImageRendererFormat> defaultFormat();
    static Ref<UIGraphicsImageRendererFormat> preferredFormat() { return defaultFormat(); }

    CGFloat scale() const { return m_scale; }
    void setScale(CGFloat scale);
    bool opaque() const { return m_opaque; }
    void setOpaque(bool opaque) { m_opaque = opaque; }

private:
    CGFloat m_scale;
    bool m_opaque = false;
};

class UIGraphicsImageRendererContext : public NSObject {
public:
    OBJC_CLASS(UIGraphicsImageRendererContext, NSObject)

    UIGraphicsImageRendererContext(CGContextRef context, Ref<UIGraphicsImageRendererFormat> format)
        : m_context(std::move(context))
        , m_format(std::move(format))
    {
    }

    const CGContextRef& CGContext() const { return m_context; }
    const Ref<UIGraphicsImageRendererFormat>& format() const { return m_format; }
    // What has been drawn so far.
    Ref<UIImage> currentImage() const;
    // Fill with the context's current fill colour (normal blend unless given).
    void fillRect(CGRect rect) const;
    void fillRect(CGRect rect, CGBlendMode blendMode) const;
    void strokeRect(CGRect rect) const;
    void clipToRect(CGRect rect) const;

private:
    CGContextRef m_context;
    Ref<UIGraphicsImageRendererFormat> m_format;
};

class UIGraphicsImageRenderer : public NSObject {
public:
    OBJC_CLASS(UIGraphicsImageRenderer, NSObject)
    using Actions = std::function<void(UIGraphicsImageRendererContext& context)>;

    explicit UIGraphicsImageRenderer(CGSize size);
    explicit UIGraphicsImageRenderer(CGRect bounds);
    UIGraphicsImageRenderer(CGSize size, Ref<UIGraphicsImageRendererFormat> format);
    UIGraphicsImageRenderer(CGRect bounds, Ref<UIGraphicsImageRendererFormat> format);

    CGRect bounds() const { return m_bounds; }
    const Ref<UIGraphicsImageRendererFormat>& format() const { return m_format; }

    Ref<UIImage> imageWithActions(const Actions& actions) const;
    // Encoded forms of the same image; null when encoding fails or the bounds are empty.
    Ref<NSData> PNGDataWithActions(const Actions& actions) const;
    Ref<NSData> JPEGDataWithCompressionQuality(double compressionQuality, const Actions& actions) const;

private:
    CGRect m_bounds;
    Ref<UIGraphicsImageRendererFormat> m_format;
};
