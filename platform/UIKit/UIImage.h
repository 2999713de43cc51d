#pragma once
// UIImage: an immutable picture made of a shared bitmap (CGImage), a scale and an orientation
// tag. Re-tagging (a new scale, orientation or rendering mode) makes a new UIImage over the same
// bits; nothing ever copies or turns the pixels.
//
// Size: points, as the image is seen upright: the bitmap's pixels divided by the scale, width
// and height exchanged for the quarter-turn orientations (left, right and their mirrored forms).
//
// Orientation, in the device's numbering: how the stored bitmap is turned to be seen upright.
// up 0, down 1 (half turn), left 2 (the stored picture turned a quarter turn anticlockwise),
// right 3 (a quarter turn clockwise: what a phone held upright gets from its camera), and the
// mirrored forms upMirrored 4, downMirrored 5, leftMirrored 6, rightMirrored 7.
//
// Rendering mode: automatic 0 (templates only for system symbols), alwaysOriginal 1,
// alwaysTemplate 2. A template is drawn by image views and buttons as a mask of their tint
// colour; drawInRect: draws it as it is (black for a symbol) unless a tint was given with
// imageWithTintColor.
//
// Absent images: every factory that can fail (missing file, bytes that are not an image,
// unknown symbol) returns null.
//
// Main thread only for symbols (the text engine); the rest on any thread.
#include <CoreGraphics/CGContext.h>
#include <CoreGraphics/CGGeometry.h>
#include <CoreGraphics/CGImage.h>
#include <ImageIO/ImageOrientation.h>
#include <ObjC/NSObject.h>
#include <UIKit/UIColor.h>

#include <optional>
#include <string>
#include <string_view>

class NSData;

enum class UIImageOrientation : long {
    up = 0,
    down = 1,
    left = 2,
    right = 3,
    upMirrored = 4,
    downMirrored = 5,
    leftMirrored = 6,
    rightMirrored = 7,
};

// The EXIF orientation tag that says the same as an image's orientation.
CGImagePropertyOrientation UIImageOrientationToPropertyOrientation(UIImageOrientation orientation);
// And back: the image orientation that an EXIF tag stands for.
UIImageOrientation UIImageOrientationFromPropertyOrientation(CGImagePropertyOrientation orientation);

enum class UIImageRenderingMode : long {
    automatic = 0,
    alwaysOriginal = 1,
    alwaysTemplate = 2,
};

// The device's UIImageSymbolWeight numbering.
enum class UIImageSymbolWeight : long {
    unspecified = 0,
    ultraLight = 1,
    thin = 2,
    light = 3,
    regular = 4,
    medium = 5,
    semibold = 6,
    bold = 7,
    heavy = 8,
    black = 9,
};

// How a system symbol is drawn: its point size (the symbol's square is about 1.2 × that) and
// weight. Unset fields take the default symbol size of 17 points, regular.
class UIImageSymbolConfiguration : public NSObject {
public:
    OBJC_CLASS(UIImageSymbolConfiguration, NSObject)

    static Ref<UIImageSymbolConfiguration> configurationWithPointSize(double pointSize);
    static Ref<UIImageSymbolConfiguration> configurationWithPointSize(double pointSize, UIImageSymbolWeight weight);
    static Ref<UIImageSymbolConfiguration> configurationWithWeight(UIImageSymbolWeight weight);

    std::optional<double> pointSize;
    UIImageSymbolWeight weight = UIImageSymbolWeight::unspecified;
};

class UIImage : public NSObject {
public:
    OBJC_CLASS(UIImage, NSObject)

    // initWithCGImage:scale:orientation:. A scale that is not positive and finite reads as 1.
    explicit UIImage(CGImageRef image, double scale = 1, UIImageOrientation orientation = UIImageOrientation::up);

    static Ref<UIImage> imageWithCGImage(CGImageRef image, double scale = 1,
        UIImageOrientation orientation = UIImageOrientation::up);
    // A device path read through Foundation and decoded (JPEG or PNG, a JPEG's EXIF orientation
    // becoming the tag). A name ending "@2x" / "@3x" before its extension gets that scale.
    // Null when the file is missing, unreadable, or not an image.
    static Ref<UIImage> imageWithContentsOfFile(std::string_view path);
    static Ref<UIImage> initWithContentsOfFile(std::string_view path) { return imageWithContentsOfFile(path); }
    // Null for null or empty data and bytes that are not an image.
    static Ref<UIImage> imageWithData(const Ref<NSData>& data, double scale = 1);
    // A system symbol at the screen's scale (see UIKit/text/SystemSymbols.h); null for a name
    // the symbol table does not know.
    static Ref<UIImage> systemImageNamed(const std::string& name);
    static Ref<UIImage> systemImageNamed(const std::string& name, const Ref<UIImageSymbolConfiguration>& configuration);

    // --- Properties ---
    CGSize size() const;
    double scale() const { return m_scale; }
    UIImageOrientation imageOrientation() const { return m_orientation; }
    UIImageRenderingMode renderingMode() const { return m_renderingMode; }
    // The bitmap as stored (not turned by the orientation); never null.
    const CGImageRef& CGImage() const { return m_image; }
    // The name for a system symbol ("camera.fill"), empty otherwise.
    const std::string& symbolName() const { return m_symbolName; }
    bool isSymbolImage() const { return !m_symbolName.empty(); }
    // The colour imageWithTintColor gave, if any.
    const std::optional<UIColor>& tintColor() const { return m_tintColor; }
    // Whether image views and buttons draw this image as a mask of their tint colour.
    bool drawsAsTemplate() const;

    // --- Re-tagged copies (the same bits) ---
    Ref<UIImage> imageWithRenderingMode(UIImageRenderingMode mode) const;
    // A template drawn in `color` wherever it is drawn (original colours are replaced too).
    Ref<UIImage> imageWithTintColor(const UIColor& color) const;
    Ref<UIImage> imageWithTintColor(const UIColor& color, UIImageRenderingMode mode) const;

    // --- Drawing into the current context (UIGraphicsGetCurrentContext) ---
    // Upright, honouring the orientation, scaled to `rect` (points). Nothing without a context.
    void drawInRect(CGRect rect) const;
    void drawInRect(CGRect rect, CGBlendMode blendMode, double alpha) const;
    void drawAtPoint(CGPoint point) const;
    // The same into a given context.
    void drawInContext(const CGContextRef& context, CGRect rect) const;

    std::string description() const override;

private:
    Ref<UIImage> copy() const;

    CGImageRef m_image;
    double m_scale = 1;
    UIImageOrientation m_orientation = UIImageOrientation::up;
    UIImageRenderingMode m_renderingMode = UIImageRenderingMode::automatic;
    std::string m_symbolName;
    std::optional<UIColor> m_tintColor;
};

// The pixels of `image` with every colour replaced by `color`, keeping the alpha (a template
// filled with its tint). Premultiplied like any CGImage.
CGImageRef UIImageTintedCGImage(const CGImage& image, const CGColor& color);
// The transform that carries a bitmap drawn into the unit square upright onto the unit square
// as the orientation shows it (both top-left, y down).
CGAffineTransform UIImageOrientationUnitTransform(UIImageOrientation orientation);

// Encoded bytes of the image; null when it cannot be encoded. JPEG: compression quality 0...1
// (clamped), the orientation written as an EXIF tag (the bits as stored). PNG: the stored bits
// (PNG keeps no orientation), with alpha.
Ref<NSData> UIImageJPEGRepresentation(const Ref<UIImage>& image, double compressionQuality);
Ref<NSData> UIImagePNGRepresentation(const Ref<UIImage>& image);
