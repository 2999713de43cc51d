#pragma once
// A drawing context: today only bitmap contexts, drawn with Cairo.
//
// User space: top-left origin, y down, one unit per pixel until the transform (CTM) is changed,
// as in a UIKit image context. Unlike a bitmap context on the device there is no bottom-left
// flip to undo, and CGContextDrawImage draws an image upright (its top row at the rectangle's
// top).
//
// Memory: 8 bits per component, four bytes per pixel in memory order R, G, B, A. Alpha is
// premultiplied ("premultiplied last") or ignored ("none skip last", drawn and read as opaque).
// Drawing writes straight into that buffer (the caller's, when one is given), so bytes read
// through CGBitmapContextGetData or the caller's own pointer are current after every call.
//
// Graphics state (saved and restored as one): the CTM, the clip, line width, cap, join, miter
// limit and dash, fill and stroke colours, alpha, blend mode, antialiasing. The current path is
// not part of it; drawing the path (fill, stroke, clip) consumes it.
//
// Blend modes: the separable ones and Porter-Duff ones below. The non-separable modes (hue,
// saturation, color, luminosity) and plusDarker are not offered.
//
// Threads: a context is used by one thread at a time.
#include <CoreGraphics/CGAffineTransform.h>
#include <CoreGraphics/CGColor.h>
#include <CoreGraphics/CGGeometry.h>
#include <CoreGraphics/CGImage.h>
#include <CoreGraphics/CGPath.h>

#include <cstddef>
#include <cstdint>
#include <memory>

// Bitmap info: an alpha kind ORed with a byte order, as on the device.
using CGBitmapInfo = std::uint32_t;
inline constexpr CGBitmapInfo kCGBitmapAlphaInfoMask = 0x1F;
inline constexpr CGBitmapInfo kCGBitmapByteOrderDefault = 0;
inline constexpr CGBitmapInfo kCGBitmapByteOrder32Big = 4u << 12;
inline constexpr CGBitmapInfo kCGBitmapByteOrderMask = 0x7000;
inline constexpr CGBitmapInfo kCGImageAlphaPremultipliedLast = 1;
inline constexpr CGBitmapInfo kCGImageAlphaNoneSkipLast = 5;

enum class CGLineCap { butt = 0, round = 1, square = 2 };
enum class CGLineJoin { miter = 0, round = 1, bevel = 2 };
inline constexpr CGLineCap kCGLineCapButt = CGLineCap::butt;
inline constexpr CGLineCap kCGLineCapRound = CGLineCap::round;
inline constexpr CGLineCap kCGLineCapSquare = CGLineCap::square;
inline constexpr CGLineJoin kCGLineJoinMiter = CGLineJoin::miter;
inline constexpr CGLineJoin kCGLineJoinRound = CGLineJoin::round;
inline constexpr CGLineJoin kCGLineJoinBevel = CGLineJoin::bevel;

enum class CGPathDrawingMode { fill = 0, eoFill = 1, stroke = 2, fillStroke = 3, eoFillStroke = 4 };

// The device's numbering.
enum class CGBlendMode {
    normal = 0,
    multiply = 1,
    screen = 2,
    overlay = 3,
    darken = 4,
    lighten = 5,
    colorDodge = 6,
    colorBurn = 7,
    softLight = 8,
    hardLight = 9,
    difference = 10,
    exclusion = 11,
    clear = 16,
    copy = 17,
    sourceIn = 18,
    sourceOut = 19,
    sourceAtop = 20,
    destinationOver = 21,
    destinationIn = 22,
    destinationOut = 23,
    destinationAtop = 24,
    XOR = 25,
    plusLighter = 27,
};

enum class CGInterpolationQuality { defaultQuality = 0, none = 1, low = 2, medium = 4, high = 3 };

class CGContext {
public:
    // See CGBitmapContextCreate.
    static std::shared_ptr<CGContext> createBitmap(void* data, std::size_t width, std::size_t height,
        std::size_t bitsPerComponent, std::size_t bytesPerRow, std::uint32_t bitmapInfo);
    ~CGContext();
    CGContext(const CGContext&) = delete;
    CGContext& operator=(const CGContext&) = delete;

    std::size_t width() const;
    std::size_t height() const;
    std::size_t bytesPerRow() const;
    std::uint32_t bitmapInfo() const;
    std::uint8_t* data();

    void saveGState();
    // Unbalanced restores are ignored.
    void restoreGState();

    void translateCTM(CGFloat tx, CGFloat ty);
    void scaleCTM(CGFloat sx, CGFloat sy);
    void rotateCTM(CGFloat angle);
    void concatCTM(const CGAffineTransform& transform);
    CGAffineTransform getCTM() const;

    void beginPath();
    void moveTo(CGPoint point);
    void addLineTo(CGPoint point);
    void addCurveTo(CGPoint control1, CGPoint control2, CGPoint end);
    void addQuadCurveTo(CGPoint control, CGPoint end);
    void addArc(CGPoint center, CGFloat radius, CGFloat startAngle, CGFloat endAngle, bool clockwise);
    void addRect(const CGRect& rect);
    void addEllipseInRect(const CGRect& rect);
    void addPath(const CGPath& path);
    void closePath();
    bool isPathEmpty() const;
    // The current path's extent in user space; null when there is none.
    CGRect pathBoundingBox() const;

    void setLineWidth(CGFloat width);
    void setLineCap(CGLineCap cap);
    void setLineJoin(CGLineJoin join);
    void setMiterLimit(CGFloat limit);
    // Lengths alternate on, off, ...; an empty list draws solid lines.
    void setLineDash(CGFloat phase, const CGFloat* lengths, std::size_t count);
    void setFillColor(const CGColor& color);
    void setStrokeColor(const CGColor& color);
    // Multiplies everything drawn; 0..1.
    void setAlpha(CGFloat alpha);
    void setBlendMode(CGBlendMode mode);
    void setShouldAntialias(bool antialias);
    void setInterpolationQuality(CGInterpolationQuality quality);

    void drawPath(CGPathDrawingMode mode);
    void fillPath();
    void eoFillPath();
    void strokePath();
    void fillRect(const CGRect& rect);
    void strokeRect(const CGRect& rect);
    void strokeRectWithWidth(const CGRect& rect, CGFloat width);
    void fillEllipseInRect(const CGRect& rect);
    void strokeEllipseInRect(const CGRect& rect);
    // Makes the rectangle transparent (inside the clip), whatever the blend mode.
    void clearRect(const CGRect& rect);

    void clip();
    void eoClip();
    void clipToRect(const CGRect& rect);
    // The clip's extent in user space.
    CGRect getClipBoundingBox() const;

    // The image scaled into `rect`, upright. A null image draws nothing.
    void drawImage(const CGRect& rect, const CGImageRef& image);

    // The pixels as an image; later drawing does not change it. An image of the context's own
    // buffer takes the buffer over rather than copying it, unless a saved graphics state or a
    // clip other than rectangles is in force; the context then copies it only if it draws (or
    // hands out its data pointer) while the image still lives.
    CGImageRef createImage();

    struct Impl;
    Impl& impl() { return *m_impl; }

private:
    explicit CGContext(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

using CGContextRef = std::shared_ptr<CGContext>;

// Null (no context) for a zero width or height, bits per component other than 8, a bytesPerRow
// below 4 × width or not a multiple of 4, or a bitmapInfo other than premultipliedLast or
// noneSkipLast (with default or 32-bit big-endian byte order, both meaning R, G, B, A in memory).
// `data` null: the context owns a zeroed buffer (zeroed lazily; a large one is fresh zero pages). Otherwise the caller's buffer
// (bytesPerRow × height bytes) must outlive the context; it is drawn into as it is (not cleared).
// bytesPerRow 0 means 4 × width.
CGContextRef CGBitmapContextCreate(void* data, std::size_t width, std::size_t height, std::size_t bitsPerComponent,
    std::size_t bytesPerRow, CGColorSpaceRef space, std::uint32_t bitmapInfo);
inline void* CGBitmapContextGetData(const CGContextRef& c) { return c ? c->data() : nullptr; }
inline std::size_t CGBitmapContextGetWidth(const CGContextRef& c) { return c ? c->width() : 0; }
inline std::size_t CGBitmapContextGetHeight(const CGContextRef& c) { return c ? c->height() : 0; }
inline std::size_t CGBitmapContextGetBytesPerRow(const CGContextRef& c) { return c ? c->bytesPerRow() : 0; }
inline CGImageRef CGBitmapContextCreateImage(const CGContextRef& c) { return c ? c->createImage() : nullptr; }

// The device's C spellings; each does nothing for a null context.
#define TAVIK_CG_FORWARD(Name, method, Params, Args)                                               \
    inline void Name(const CGContextRef& c Params)                                                \
    {                                                                                             \
        if (c)                                                                                    \
            c->method Args;                                                                       \
    }
#define TAVIK_P(...) , __VA_ARGS__
TAVIK_CG_FORWARD(CGContextSaveGState, saveGState, , ())
TAVIK_CG_FORWARD(CGContextRestoreGState, restoreGState, , ())
TAVIK_CG_FORWARD(CGContextTranslateCTM, translateCTM, TAVIK_P(CGFloat tx, CGFloat ty), (tx, ty))
TAVIK_CG_FORWARD(CGContextScaleCTM, scaleCTM, TAVIK_P(CGFloat sx, CGFloat sy), (sx, sy))
TAVIK_CG_FORWARD(CGContextRotateCTM, rotateCTM, TAVIK_P(CGFloat angle), (angle))
TAVIK_CG_FORWARD(CGContextConcatCTM, concatCTM, TAVIK_P(const CGAffineTransform& t), (t))
TAVIK_CG_FORWARD(CGContextBeginPath, beginPath, , ())
TAVIK_CG_FORWARD(CGContextMoveToPoint, moveTo, TAVIK_P(CGFloat x, CGFloat y), ({ x, y }))
TAVIK_CG_FORWARD(CGContextAddLineToPoint, addLineTo, TAVIK_P(CGFloat x, CGFloat y), ({ x, y }))
TAVIK_CG_FORWARD(CGContextAddCurveToPoint, addCurveTo,
    TAVIK_P(CGFloat c1x, CGFloat c1y, CGFloat c2x, CGFloat c2y, CGFloat x, CGFloat y), ({ c1x, c1y }, { c2x, c2y }, { x, y }))
TAVIK_CG_FORWARD(CGContextAddQuadCurveToPoint, addQuadCurveTo, TAVIK_P(CGFloat cx, CGFloat cy, CGFloat x, CGFloat y),
    ({ cx, cy }, { x, y }))
TAVIK_CG_FORWARD(CGContextAddArc, addArc,
    TAVIK_P(CGFloat x, CGFloat y, CGFloat radius, CGFloat startAngle, CGFloat endAngle, int clockwise),
    ({ x, y }, radius, startAngle, endAngle, clockwise != 0))
TAVIK_CG_FORWARD(CGContextAddRect, addRect, TAVIK_P(const CGRect& rect), (rect))
TAVIK_CG_FORWARD(CGContextAddEllipseInRect, addEllipseInRect, TAVIK_P(const CGRect& rect), (rect))
TAVIK_CG_FORWARD(CGContextAddPath, addPath, TAVIK_P(const CGPath& path), (path))
TAVIK_CG_FORWARD(CGContextClosePath, closePath, , ())
TAVIK_CG_FORWARD(CGContextSetLineWidth, setLineWidth, TAVIK_P(CGFloat width), (width))
TAVIK_CG_FORWARD(CGContextSetLineCap, setLineCap, TAVIK_P(CGLineCap cap), (cap))
TAVIK_CG_FORWARD(CGContextSetLineJoin, setLineJoin, TAVIK_P(CGLineJoin join), (join))
TAVIK_CG_FORWARD(CGContextSetMiterLimit, setMiterLimit, TAVIK_P(CGFloat limit), (limit))
TAVIK_CG_FORWARD(CGContextSetLineDash, setLineDash, TAVIK_P(CGFloat phase, const CGFloat* lengths, std::size_t count),
    (phase, lengths, count))
TAVIK_CG_FORWARD(CGContextSetFillColorWithColor, setFillColor, TAVIK_P(const CGColor& color), (color))
TAVIK_CG_FORWARD(CGContextSetStrokeColorWithColor, setStrokeColor, TAVIK_P(const CGColor& color), (color))
TAVIK_CG_FORWARD(CGContextSetRGBFillColor, setFillColor, TAVIK_P(CGFloat r, CGFloat g, CGFloat b, CGFloat a), ({ r, g, b, a }))
TAVIK_CG_FORWARD(CGContextSetRGBStrokeColor, setStrokeColor, TAVIK_P(CGFloat r, CGFloat g, CGFloat b, CGFloat a),
    ({ r, g, b, a }))
TAVIK_CG_FORWARD(CGContextSetGrayFillColor, setFillColor, TAVIK_P(CGFloat gray, CGFloat a), ({ gray, gray, gray, a }))
TAVIK_CG_FORWARD(CGContextSetGrayStrokeColor, setStrokeColor, TAVIK_P(CGFloat gray, CGFloat a), ({ gray, gray, gray, a }))
TAVIK_CG_FORWARD(CGContextSetAlpha, setAlpha, TAVIK_P(CGFloat alpha), (alpha))
TAVIK_CG_FORWARD(CGContextSetBlendMode, setBlendMode, TAVIK_P(CGBlendMode mode), (mode))
TAVIK_CG_FORWARD(CGContextSetShouldAntialias, setShouldAntialias, TAVIK_P(bool antialias), (antialias))
TAVIK_CG_FORWARD(CGContextSetInterpolationQuality, setInterpolationQuality, TAVIK_P(CGInterpolationQuality q), (q))
TAVIK_CG_FORWARD(CGContextDrawPath, drawPath, TAVIK_P(CGPathDrawingMode mode), (mode))
TAVIK_CG_FORWARD(CGContextFillPath, fillPath, , ())
TAVIK_CG_FORWARD(CGContextEOFillPath, eoFillPath, , ())
TAVIK_CG_FORWARD(CGContextStrokePath, strokePath, , ())
TAVIK_CG_FORWARD(CGContextFillRect, fillRect, TAVIK_P(const CGRect& rect), (rect))
TAVIK_CG_FORWARD(CGContextStrokeRect, strokeRect, TAVIK_P(const CGRect& rect), (rect))
TAVIK_CG_FORWARD(CGContextStrokeRectWithWidth, strokeRectWithWidth, TAVIK_P(const CGRect& rect, CGFloat width), (rect, width))
TAVIK_CG_FORWARD(CGContextFillEllipseInRect, fillEllipseInRect, TAVIK_P(const CGRect& rect), (rect))
TAVIK_CG_FORWARD(CGContextStrokeEllipseInRect, strokeEllipseInRect, TAVIK_P(const CGRect& rect), (rect))
TAVIK_CG_FORWARD(CGContextClearRect, clearRect, TAVIK_P(const CGRect& rect), (rect))
TAVIK_CG_FORWARD(CGContextClip, clip, , ())
TAVIK_CG_FORWARD(CGContextEOClip, eoClip, , ())
TAVIK_CG_FORWARD(CGContextClipToRect, clipToRect, TAVIK_P(const CGRect& rect), (rect))
TAVIK_CG_FORWARD(CGContextDrawImage, drawImage, TAVIK_P(const CGRect& rect, const CGImageRef& image), (rect, image))
#undef TAVIK_P
#undef TAVIK_CG_FORWARD

inline CGAffineTransform CGContextGetCTM(const CGContextRef& c) { return c ? c->getCTM() : CGAffineTransformIdentity; }
inline bool CGContextIsPathEmpty(const CGContextRef& c) { return !c || c->isPathEmpty(); }
inline CGRect CGContextGetPathBoundingBox(const CGContextRef& c) { return c ? c->pathBoundingBox() : CGRectNull; }
inline CGRect CGContextGetClipBoundingBox(const CGContextRef& c) { return c ? c->getClipBoundingBox() : CGRectNull; }
