// Bitmap contexts: the R, G, B, A byte layout callers read, refused formats, the top-left user
// space, images drawn upright, blend modes, clipping and the Cairo seam's colour order.
#include <CoreGraphics/CGContext.h>
#include <CoreGraphics/private/CGContextCairo.h>

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using Pixel = std::array<int, 4>;

CGContextRef makeContext(std::size_t w, std::size_t h, std::uint32_t info = kCGImageAlphaPremultipliedLast)
{
    return CGBitmapContextCreate(nullptr, w, h, 8, 0, CGColorSpaceCreateDeviceRGB(), info);
}

Pixel at(const CGContextRef& c, std::size_t x, std::size_t y)
{
    auto* p = static_cast<std::uint8_t*>(CGBitmapContextGetData(c)) + y * CGBitmapContextGetBytesPerRow(c) + 4 * x;
    return { p[0], p[1], p[2], p[3] };
}

Pixel at(const CGImageRef& image, std::size_t x, std::size_t y)
{
    const std::uint8_t* p = image->pixel(x, y);
    return { p[0], p[1], p[2], p[3] };
}

TEST(BitmapContext, BytesAreRedGreenBlueAlpha)
{
    // The caller's own buffer is drawn into; what it reads after each call is current.
    std::array<std::uint8_t, 8> bytes {};
    CGContextRef c = CGBitmapContextCreate(bytes.data(), 2, 1, 8, 8, CGColorSpaceCreateDeviceRGB(), kCGImageAlphaPremultipliedLast);
    ASSERT_TRUE(c);
    CGContextSetRGBFillColor(c, 1, 0, 0, 1);
    CGContextFillRect(c, CGRectMake(0, 0, 1, 1));
    EXPECT_EQ((std::array<std::uint8_t, 4> { bytes[0], bytes[1], bytes[2], bytes[3] }), (std::array<std::uint8_t, 4> { 255, 0, 0, 255 }));
    CGContextSetFillColorWithColor(c, CGColorCreateSRGB(0, 0, 1, 0.5));
    CGContextFillRect(c, CGRectMake(1, 0, 1, 1));
    // Premultiplied: half-transparent blue stores blue 128 with alpha 128.
    EXPECT_EQ(bytes[4], 0);
    EXPECT_EQ(bytes[5], 0);
    EXPECT_NEAR(bytes[6], 128, 1);
    EXPECT_NEAR(bytes[7], 128, 1);
}

TEST(BitmapContext, RefusesWhatItCannotHold)
{
    auto rgb = CGColorSpaceCreateDeviceRGB();
    EXPECT_FALSE(CGBitmapContextCreate(nullptr, 0, 10, 8, 0, rgb, kCGImageAlphaPremultipliedLast));
    EXPECT_FALSE(CGBitmapContextCreate(nullptr, 10, 0, 8, 0, rgb, kCGImageAlphaPremultipliedLast));
    EXPECT_FALSE(CGBitmapContextCreate(nullptr, 10, 10, 16, 0, rgb, kCGImageAlphaPremultipliedLast));
    EXPECT_FALSE(CGBitmapContextCreate(nullptr, 10, 10, 8, 39, rgb, kCGImageAlphaPremultipliedLast)); // < 4 × width
    EXPECT_FALSE(CGBitmapContextCreate(nullptr, 10, 10, 8, 42, rgb, kCGImageAlphaPremultipliedLast)); // not whole words
    EXPECT_FALSE(CGBitmapContextCreate(nullptr, 10, 10, 8, 0, rgb, 2 /* premultiplied first */));
    EXPECT_TRUE(CGBitmapContextCreate(nullptr, 10, 10, 8, 48, rgb, kCGImageAlphaPremultipliedLast | kCGBitmapByteOrder32Big));
    // The C spellings do nothing for a missing context.
    CGContextFillRect(nullptr, CGRectMake(0, 0, 1, 1));
    EXPECT_EQ(CGBitmapContextCreateImage(nullptr), nullptr);
}

TEST(BitmapContext, UserSpaceIsTopLeftAndImagesDrawUpright)
{
    CGContextRef c = makeContext(4, 4);
    CGContextSetRGBFillColor(c, 0, 1, 0, 1);
    CGContextFillRect(c, CGRectMake(0, 0, 4, 1)); // the first row in memory is the top
    EXPECT_EQ(at(c, 2, 0), (Pixel { 0, 255, 0, 255 }));
    EXPECT_EQ(at(c, 2, 3), (Pixel { 0, 0, 0, 0 }));

    // A 1 × 2 image, red above blue, stretched over the whole context.
    CGImageRef image = CGImage::create(1, 2, std::vector<std::uint8_t> { 255, 0, 0, 255, 0, 0, 255, 255 });
    CGContextRef d = makeContext(4, 4);
    CGContextSetInterpolationQuality(d, CGInterpolationQuality::none);
    CGContextDrawImage(d, CGRectMake(0, 0, 4, 4), image);
    EXPECT_EQ(at(d, 1, 0), (Pixel { 255, 0, 0, 255 }));
    EXPECT_EQ(at(d, 1, 3), (Pixel { 0, 0, 255, 255 }));
}

TEST(BitmapContext, TranslatedOnePixelContextSamplesAPoint)
{
    // The transparency hit test: a 1 × 1 context moved to a point reads what is drawn there.
    std::array<std::uint8_t, 4> byte {};
    CGContextRef c = CGBitmapContextCreate(byte.data(), 1, 1, 8, 4, CGColorSpaceCreateDeviceRGB(), kCGImageAlphaPremultipliedLast);
    CGContextTranslateCTM(c, -30, -40);
    CGContextSetRGBFillColor(c, 1, 1, 1, 1);
    CGContextFillRect(c, CGRectMake(0, 0, 20, 20)); // not under the point
    EXPECT_EQ(byte[3], 0);
    CGContextFillEllipseInRect(c, CGRectMake(25, 35, 10, 10));
    EXPECT_EQ(byte[3], 255);
}

TEST(BitmapContext, StateSaveRestoreAndClipping)
{
    CGContextRef c = makeContext(10, 10);
    CGContextSetRGBFillColor(c, 1, 0, 0, 1);
    CGContextSaveGState(c);
    CGContextSetRGBFillColor(c, 0, 0, 1, 1);
    CGContextTranslateCTM(c, 5, 0);
    CGContextClipToRect(c, CGRectMake(0, 0, 2, 10));
    CGContextFillRect(c, CGRectMake(0, 0, 10, 10));
    CGContextRestoreGState(c);
    EXPECT_EQ(at(c, 5, 5), (Pixel { 0, 0, 255, 255 })); // translated, inside the clip
    EXPECT_EQ(at(c, 8, 5), (Pixel { 0, 0, 0, 0 }));     // clipped away
    CGContextFillRect(c, CGRectMake(0, 0, 1, 1));         // colour, transform and clip restored
    EXPECT_EQ(at(c, 0, 0), (Pixel { 255, 0, 0, 255 }));
    CGContextRestoreGState(c); // unbalanced: ignored
    EXPECT_TRUE(CGAffineTransformIsIdentity(CGContextGetCTM(c)));
}

TEST(BitmapContext, BlendModesAlphaAndClear)
{
    CGContextRef c = makeContext(4, 1);
    CGContextSetRGBFillColor(c, 1, 1, 0, 1);
    CGContextFillRect(c, CGRectMake(0, 0, 4, 1));
    CGContextSetBlendMode(c, CGBlendMode::multiply);
    CGContextSetRGBFillColor(c, 0, 1, 1, 1);
    CGContextFillRect(c, CGRectMake(0, 0, 1, 1));
    EXPECT_EQ(at(c, 0, 0), (Pixel { 0, 255, 0, 255 })); // yellow × cyan = green
    CGContextSetBlendMode(c, CGBlendMode::copy);
    CGContextSetRGBFillColor(c, 0, 0, 1, 0.5);
    CGContextFillRect(c, CGRectMake(1, 0, 1, 1));
    EXPECT_NEAR(at(c, 1, 0)[3], 128, 1); // replaced, not blended over yellow
    EXPECT_EQ(at(c, 1, 0)[0], 0);
    CGContextSetBlendMode(c, CGBlendMode::normal);
    CGContextSetAlpha(c, 0.5);
    CGContextSetRGBFillColor(c, 1, 0, 0, 1);
    CGContextFillRect(c, CGRectMake(2, 0, 1, 1));
    Pixel p = at(c, 2, 0);
    EXPECT_EQ(p[3], 255);
    EXPECT_NEAR(p[1], 128, 1); // half of the yellow's green shows through
    CGContextClearRect(c, CGRectMake(3, 0, 1, 1));
    EXPECT_EQ(at(c, 3, 0), (Pixel { 0, 0, 0, 0 }));
}

TEST(BitmapContext, StrokesAndPaths)
{
    CGContextRef c = makeContext(20, 20);
    CGContextSetRGBStrokeColor(c, 1, 0, 0, 1);
    CGContextSetLineWidth(c, 4);
    CGContextMoveToPoint(c, 0, 10);
    CGContextAddLineToPoint(c, 20, 10);
    EXPECT_FALSE(CGContextIsPathEmpty(c));
    CGContextStrokePath(c);
    EXPECT_TRUE(CGContextIsPathEmpty(c)); // drawing consumes the path
    EXPECT_EQ(at(c, 10, 8), (Pixel { 255, 0, 0, 255 }));
    EXPECT_EQ(at(c, 10, 11), (Pixel { 255, 0, 0, 255 }));
    EXPECT_EQ(at(c, 10, 13), (Pixel { 0, 0, 0, 0 }));
    // A rounded cap turns a zero-length segment into a dot.
    CGContextSetLineCap(c, kCGLineCapRound);
    CGContextMoveToPoint(c, 5, 3);
    CGContextAddLineToPoint(c, 5, 3);
    CGContextStrokePath(c);
    EXPECT_EQ(at(c, 5, 3)[3], 255);
    // Fill and rect helpers leave a path being built alone.
    CGContextMoveToPoint(c, 0, 0);
    CGContextAddLineToPoint(c, 1, 1);
    CGContextFillRect(c, CGRectMake(15, 15, 2, 2));
    EXPECT_FALSE(CGContextIsPathEmpty(c));
}

TEST(BitmapContext, ImagesAreCopiesAndSkipLastReadsOpaque)
{
    CGContextRef c = makeContext(2, 2, kCGImageAlphaNoneSkipLast);
    ASSERT_TRUE(c);
    CGContextSetRGBFillColor(c, 0, 0, 1, 1);
    CGContextFillRect(c, CGRectMake(0, 0, 1, 1));
    CGImageRef image = CGBitmapContextCreateImage(c);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->alphaInfo(), CGImageAlphaInfo::NoneSkipLast);
    EXPECT_EQ(at(image, 0, 0), (Pixel { 0, 0, 255, 255 }));
    EXPECT_EQ(at(image, 1, 1)[3], 255); // unpainted, still opaque
    CGContextSetRGBFillColor(c, 1, 0, 0, 1);
    CGContextFillRect(c, CGRectMake(0, 0, 2, 2));
    EXPECT_EQ(at(image, 0, 0), (Pixel { 0, 0, 255, 255 })); // the image kept its own pixels
}

// An image takes over the context's own bytes instead of copying them; the context moves to a
// copy only when it draws again, keeping its transform, clip and path.
TEST(BitmapContext, ImagesTakeTheContextsBytesUntilItDrawsAgain)
{
    CGContextRef c = makeContext(4, 4);
    CGContextTranslateCTM(c, 1, 1);
    CGContextClipToRect(c, CGRectMake(0, 0, 2, 2)); // device pixels (1, 1) to (2, 2)
    CGContextSetRGBFillColor(c, 1, 0, 0, 1);
    CGContextFillRect(c, CGRectMake(0, 0, 1, 1));
    CGContextAddRect(c, CGRectMake(1, 0, 1, 1)); // a path left for later, device (2, 1)
    const void* bytes = CGBitmapContextGetData(c);
    CGImageRef first = CGBitmapContextCreateImage(c);
    CGImageRef again = CGBitmapContextCreateImage(c);
    ASSERT_TRUE(first && again);
    EXPECT_EQ(first->pixels()->data(), bytes) << "taken over, not copied";
    EXPECT_EQ(again->pixels()->data(), bytes);

    CGContextSetRGBFillColor(c, 0, 1, 0, 1);
    CGContextFillPath(c);
    EXPECT_EQ(at(c, 2, 1), (Pixel { 0, 255, 0, 255 })) << "the path survived the move";
    CGContextSetRGBFillColor(c, 0, 0, 1, 1);
    CGContextFillRect(c, CGRectMake(-10, -10, 100, 100));
    EXPECT_NE(CGBitmapContextGetData(c), bytes);
    EXPECT_EQ(at(c, 2, 2), (Pixel { 0, 0, 255, 255 }));
    EXPECT_EQ(at(c, 0, 0), (Pixel { 0, 0, 0, 0 })) << "the clip survived the move";
    EXPECT_EQ(at(c, 3, 3), (Pixel { 0, 0, 0, 0 }));
    for (const CGImageRef& image : { first, again }) {
        EXPECT_EQ(at(image, 1, 1), (Pixel { 255, 0, 0, 255 }));
        EXPECT_EQ(at(image, 2, 1), (Pixel { 0, 0, 0, 0 }));
        EXPECT_EQ(at(image, 2, 2), (Pixel { 0, 0, 0, 0 }));
    }
    CGImageRef later = CGBitmapContextCreateImage(c);
    EXPECT_EQ(at(later, 2, 2), (Pixel { 0, 0, 255, 255 }));

    // A saved state cannot be carried to another buffer: the image is a copy then, and the
    // restore still works.
    CGContextRef saving = makeContext(2, 1);
    CGContextSaveGState(saving);
    CGContextClipToRect(saving, CGRectMake(0, 0, 1, 1));
    const void* own = CGBitmapContextGetData(saving);
    CGImageRef copied = CGBitmapContextCreateImage(saving);
    EXPECT_NE(copied->pixels()->data(), own);
    CGContextRestoreGState(saving);
    CGContextSetRGBFillColor(saving, 1, 1, 1, 1);
    CGContextFillRect(saving, CGRectMake(0, 0, 2, 1));
    EXPECT_EQ(at(saving, 1, 0), (Pixel { 255, 255, 255, 255 }));
    EXPECT_EQ(at(copied, 1, 0), (Pixel { 0, 0, 0, 0 }));

    // Bytes the caller owns are always copied.
    std::array<std::uint8_t, 4> theirs {};
    CGContextRef borrowed = CGBitmapContextCreate(theirs.data(), 1, 1, 8, 4, CGColorSpaceCreateDeviceRGB(), kCGImageAlphaPremultipliedLast);
    CGImageRef fromTheirs = CGBitmapContextCreateImage(borrowed);
    EXPECT_NE(fromTheirs->pixels()->data(), theirs.data());
}

// Filling a fresh context with nothing (as an image context is first cleared) keeps it blank,
// but a clear colour copied over drawing still clears it.
TEST(BitmapContext, ClearFillsClearWhatWasDrawn)
{
    for (bool drawnFirst : { false, true }) {
        SCOPED_TRACE(drawnFirst);
        CGContextRef c = makeContext(2, 1);
        if (drawnFirst) {
            CGContextSetRGBFillColor(c, 1, 0, 0, 1);
            CGContextFillRect(c, CGRectMake(0, 0, 2, 1));
        }
        CGContextSetBlendMode(c, CGBlendMode::copy);
        CGContextSetRGBFillColor(c, 0, 0, 0, 0);
        CGContextFillRect(c, CGRectMake(0, 0, 1, 1));
        CGContextSetBlendMode(c, CGBlendMode::normal);
        EXPECT_EQ(at(c, 0, 0), (Pixel { 0, 0, 0, 0 }));
        EXPECT_EQ(at(c, 1, 0)[0], drawnFirst ? 255 : 0);
    }
}

TEST(BitmapContext, ImageOverWholeContextKeepsItsBytesAndCompositesOverEarlierDrawing)
{
    // Premultiplied pixels, transparent, translucent and opaque.
    const std::vector<std::uint8_t> rgba { 0, 0, 0, 0, 100, 50, 0, 128, 255, 255, 255, 255, //
        10, 20, 30, 40, 0, 0, 0, 0, 3, 2, 1, 255 };
    CGImageRef image = CGImage::create(3, 2, rgba);
    ASSERT_TRUE(image);
    auto drawWhole = [&](const CGContextRef& c, bool asUnitSquare) {
        if (!asUnitSquare)
            return CGContextDrawImage(c, CGRectMake(0, 0, 3, 2), image);
        CGContextSaveGState(c); // as an image view draws: a unit square scaled to the size
        CGContextScaleCTM(c, 3, 2);
        CGContextDrawImage(c, CGRectMake(0, 0, 1, 1), image);
        CGContextRestoreGState(c);
    };
    for (bool unitSquare : { false, true }) {
        CGContextRef c = makeContext(3, 2);
        drawWhole(c, unitSquare);
        CGImageRef out = CGBitmapContextCreateImage(c);
        ASSERT_TRUE(out);
        EXPECT_EQ(std::vector<std::uint8_t>(out->row(0), out->row(0) + rgba.size()), rgba) << unitSquare;
    }

    // A context nothing drew into reads as transparent black, however it is read.
    for (bool cleared : { false, true }) {
        CGContextRef fresh = makeContext(3, 2);
        if (cleared)
            CGContextClearRect(fresh, CGRectMake(1, 0, 1, 1));
        CGImageRef out = CGBitmapContextCreateImage(fresh);
        ASSERT_TRUE(out);
        EXPECT_EQ(std::vector<std::uint8_t>(out->row(0), out->row(0) + 24), std::vector<std::uint8_t>(24, 0)) << cleared;
        EXPECT_EQ(at(makeContext(3, 2), 2, 1), (Pixel { 0, 0, 0, 0 }));
    }

    // Over what was drawn before, the image is composited, not copied.
    CGContextRef painted = makeContext(3, 2);
    CGContextSetRGBFillColor(painted, 0, 0, 1, 1);
    CGContextFillRect(painted, CGRectMake(0, 0, 3, 2));
    drawWhole(painted, true);
    EXPECT_EQ(at(painted, 0, 0), (Pixel { 0, 0, 255, 255 }));
    EXPECT_EQ(at(painted, 2, 0), (Pixel { 255, 255, 255, 255 }));
    EXPECT_EQ(at(painted, 1, 0)[3], 255);

    // Bytes the caller wrote through the context's own buffer count as drawing too.
    CGContextRef written = makeContext(3, 2);
    auto* bytes = static_cast<std::uint8_t*>(CGBitmapContextGetData(written));
    bytes[4 * 4 + 1] = bytes[4 * 4 + 3] = 255; // (1, 1) opaque green, under a transparent pixel
    drawWhole(written, false);
    EXPECT_EQ(at(written, 1, 1), (Pixel { 0, 255, 0, 255 }));
    EXPECT_EQ(at(written, 2, 1), (Pixel { 3, 2, 1, 255 }));
}

TEST(BitmapContext, ImageFromPaddedRowsHoldsOnlyThePixels)
{
    std::array<std::uint8_t, 2 * 16> bytes {};
    bytes.fill(0xEE); // the padding must not reach the image
    CGContextRef c = CGBitmapContextCreate(bytes.data(), 3, 2, 8, 16, CGColorSpaceCreateDeviceRGB(), kCGImageAlphaPremultipliedLast);
    ASSERT_TRUE(c);
    CGContextClearRect(c, CGRectMake(0, 0, 3, 2));
    CGContextSetRGBFillColor(c, 1, 0, 0, 1);
    CGContextFillRect(c, CGRectMake(2, 1, 1, 1));
    CGImageRef image = CGBitmapContextCreateImage(c);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->bytesPerRow(), 12u);
    EXPECT_EQ(at(image, 0, 0), (Pixel { 0, 0, 0, 0 }));
    EXPECT_EQ(at(image, 2, 1), (Pixel { 255, 0, 0, 255 }));
    EXPECT_EQ(image->pixels()->size(), 24u);
}

TEST(BitmapContext, CairoSeamKeepsColoursRight)
{
    CGContextRef c = makeContext(4, 1);
    cairo_t* cr = CGContextGetCairo(c);
    ASSERT_NE(cr, nullptr);
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, 1, 1);
    CGCairoSetSourceColor(cr, CGColorCreateSRGB(1, 0, 0, 1));
    cairo_fill(cr);
    cairo_restore(cr);
    EXPECT_EQ(at(c, 0, 0), (Pixel { 255, 0, 0, 255 }));
    // Drawing in Cairo's own channel order goes through the scratch surface.
    CGContextDrawNativeCairo(c, CGRectMake(1, 0, 2, 1), [](cairo_t* native) {
        cairo_set_source_rgb(native, 1, 0, 0); // Cairo's red
        cairo_rectangle(native, 1, 0, 1, 1);
        cairo_fill(native);
    });
    EXPECT_EQ(at(c, 1, 0), (Pixel { 255, 0, 0, 255 }));
    EXPECT_EQ(at(c, 2, 0), (Pixel { 0, 0, 0, 0 }));
}

} // namespace
