// Drawing text: into a Cairo surface at a scale, into a CoreGraphics bitmap context (RGBA byte
// order), aligned in a rect, and rendered alone into an image, colour emoji included.
#include "PixelProbe.h"

#include <UIKit/text/TextImage.h>
#include <UIKit/text/TextLayout.h>

#include <CoreGraphics/CGContext.h>

#include <gtest/gtest.h>

namespace {

using namespace TextTesting;

struct Surface {
    cairo_surface_t* surface;
    cairo_t* cr;
    Surface(int w, int h)
        : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h))
        , cr(cairo_create(surface))
    {
    }
    ~Surface()
    {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
};

TEST(TextDrawing, DrawsInsideTheRectAtTheScale)
{
    TextOptions options;
    options.font = FontDescription::system(20);
    CGSize size = measureText("Timer", options);
    for (double scale : { 1.0, 3.0 }) {
        SCOPED_TRACE(scale);
        Surface s(static_cast<int>(200 * scale), static_cast<int>(100 * scale));
        cairo_scale(s.cr, scale, scale);
        drawText(s.cr, "Timer", options, CGRect { { 10, 20 }, { 150, 60 } });
        InkBox ink = scanSurface(s.surface);
        ASSERT_FALSE(ink.empty());
        EXPECT_GE(ink.minX, 10 * scale);
        EXPECT_GE(ink.minY, 20 * scale);
        EXPECT_LE(ink.maxX, (10 + size.width) * scale);
        EXPECT_LE(ink.maxY, (20 + size.height) * scale);
        // The state of the caller's context is left as found.
        cairo_matrix_t m;
        cairo_get_matrix(s.cr, &m);
        EXPECT_EQ(m.xx, scale);
        EXPECT_EQ(m.x0, 0);
    }
}

TEST(TextDrawing, AlignmentMovesTheInk)
{
    struct Case {
        TextAlignment alignment;
        double minCentre, maxCentre; // where the ink's centre lies in a 300-point rect
    } cases[] = {
        { TextAlignment::left, 0, 60 },
        { TextAlignment::natural, 0, 60 },
        { TextAlignment::center, 140, 160 },
        { TextAlignment::right, 240, 300 },
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(static_cast<int>(row.alignment));
        TextOptions options;
        options.alignment = row.alignment;
        Surface s(300, 40);
        drawText(s.cr, "Done", options, CGRect { { 0, 0 }, { 300, 40 } });
        InkBox ink = scanSurface(s.surface);
        ASSERT_FALSE(ink.empty());
        EXPECT_GE(ink.centreX(), row.minCentre);
        EXPECT_LE(ink.centreX(), row.maxCentre);
    }
}

// A CoreGraphics context holds R, G, B, A in memory: red text must read back red there.
TEST(TextDrawing, IntoABitmapContextKeepsTheColour)
{
    CGContextRef context = CGBitmapContextCreate(nullptr, 120, 40, 8, 0, CGColorSpaceCreateDeviceRGB(),
        kCGImageAlphaPremultipliedLast);
    ASSERT_TRUE(context);
    TextOptions options;
    options.font = FontDescription::system(24, FontWeight::bold);
    options.color = CGColor { 1, 0, 0, 1 };
    drawText(context, "HHH", options, CGRect { { 0, 0 }, { 120, 40 } });
    CGImageRef image = CGBitmapContextCreateImage(context);
    ASSERT_TRUE(image);
    InkBox red = scan(*image, [](Rgba p) { return p.a == 255 && p.r == 255 && p.g == 0 && p.b == 0; });
    InkBox blue = scan(*image, [](Rgba p) { return p.b > 0; });
    EXPECT_GT(red.count, 50);
    EXPECT_EQ(blue.count, 0);
}

TEST(TextDrawing, RenderedTextImage)
{
    // Plain text takes the colour given; the image is the text's own size at the scale.
    Ref<CGImage> text = renderTextImage("Aa", FontDescription::system(30), std::nullopt, 2, CGColor { 0, 0, 1, 1 });
    ASSERT_TRUE(text);
    CGSize size = measureText("Aa", TextOptions { FontDescription::system(30) });
    EXPECT_EQ(text->width(), static_cast<std::size_t>(size.width * 2));
    EXPECT_EQ(text->height(), static_cast<std::size_t>(size.height * 2));
    EXPECT_GT(scan(*text, [](Rgba p) { return p.a == 255 && p.b == 255 && p.r == 0; }).count, 20);

    // An emoji keeps its colours, centred in the box asked for.
    Ref<CGImage> emoji = renderTextImage("\U0001F600", FontDescription::system(40), CGSize { 50, 50 }, 2);
    ASSERT_TRUE(emoji);
    EXPECT_EQ(emoji->width(), 100u);
    InkBox colourful = scan(*emoji, [](Rgba p) { return p.a > 200 && p.r - p.b > 80; }); // the yellow face
    EXPECT_GT(colourful.count, 500);
    InkBox all = scan(*emoji, inked);
    EXPECT_NEAR(all.centreX(), 50, 6);

    EXPECT_EQ(renderTextImage("", FontDescription::system(20), std::nullopt, 1), nullptr);
    EXPECT_EQ(renderTextImage("x", FontDescription::system(20), CGSize { 0, 10 }, 1), nullptr);
    EXPECT_EQ(renderTextImage("x", FontDescription::system(20), std::nullopt, 0), nullptr);
}

} // namespace

// Digits are in the colour emoji font too (as keycap bases); they must still come from the
// text font, drawn in the text colour, not as the emoji font's grey glyphs.
TEST(TextDrawing, DigitsComeFromTheTextFontInTheTextColour)
{
    auto image = renderTextImage("10 Seconds", FontDescription::system(30), std::nullopt, 2, CGColor { 0, 0, 0, 1 });
    ASSERT_TRUE(image);
    // The "1": the first column of ink, as dark as the letters.
    auto ink = scan(*image, [](Rgba p) { return p.a > 200; });
    ASSERT_FALSE(ink.empty());
    auto digitInk = scan(*image, [&](Rgba p) { return p.a > 200 && p.r > 60; });
    EXPECT_TRUE(digitInk.empty()) << "no opaque pixel is lighter than the black text";
    // Set in the text font, "10" is narrower than one emoji-font digit pair with its spacing.
    CGSize digits = measureText("10", TextOptions { FontDescription::system(30) });
    CGSize letters = measureText("Se", TextOptions { FontDescription::system(30) });
    EXPECT_LT(digits.width, letters.width * 1.3);
}
