// UIColor values: HSB round trips, dynamic colours resolving by interface style, hex parsing,
// alpha on dynamic colours; and edge insets.
#include <UIKit/UIColor.h>
#include <UIKit/UIGeometry.h>

#include <gtest/gtest.h>

namespace {

// Holds hue, saturation, brightness and alpha as fractions from 0 to 1, a full turn of hue being
// 1.
struct HSB {
    double h, s, b, a;
};

// Starts from zeros and reports a failed conversion without stopping, so the caller still gets
// defined values to compare.
HSB hsbOf(const UIColor& color)
{
    HSB v {};
    EXPECT_TRUE(color.getHue(&v.h, &v.s, &v.b, &v.a));
    return v;
}

TEST(UIColor, HueSaturationBrightnessRoundTrip)
{
    struct Row {
        const char* what;
        double h, s, b;
    };
    // The hues fall in different sixths of the colour wheel, where different components lead. For
    // example 0.75 * 6 = 4.5 lies between blue and magenta, and 0.99 * 6 = 5.94 lies just before
    // red, where the usual formula gives a negative hue until a full turn is added.
    const Row rows[] = {
        { "red", 0, 1, 1 },
        { "orange-ish", 0.08, 0.9, 1 },
        { "green", 1.0 / 3, 1, 0.5 },
        { "cyan", 0.5, 0.5, 0.75 },
        { "between blue and magenta", 0.75, 1, 1 },
        { "almost red again", 0.99, 1, 1 },
        { "each sector", 0.357, 1, 1 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        HSB v = hsbOf(UIColor::colorWithHue(row.h, row.s, row.b, 0.7));
        // The trip through red, green and blue rounds a little, so hue, saturation and brightness
        // get a wider tolerance than alpha, which takes no part in that conversion.
        EXPECT_NEAR(v.h, row.h, 1e-9);
        EXPECT_NEAR(v.s, row.s, 1e-9);
        EXPECT_NEAR(v.b, row.b, 1e-9);
        EXPECT_NEAR(v.a, 0.7, 1e-12);
    }
    // Hue 1 is red again; greys report hue 0 and saturation 0.
    double r, g, b, a;
    UIColor::colorWithHue(1, 1, 1, 1).getRed(&r, &g, &b, &a);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(g, 0);
    EXPECT_EQ(b, 0);
    HSB white = hsbOf(UIColor::whiteColor());
    EXPECT_EQ(white.h, 0);
    EXPECT_EQ(white.s, 0);
    EXPECT_EQ(white.b, 1);
    HSB black = hsbOf(UIColor::blackColor());
    // Saturation divides by the largest component, which is 0 for black, so this case needs an
    // answer of its own.
    EXPECT_EQ(black.s, 0);
    EXPECT_EQ(black.b, 0);
    // Out-of-range saturation and brightness are clamped.
    EXPECT_EQ(UIColor::colorWithHue(0.5, 2, 3, 1), UIColor::colorWithHue(0.5, 1, 1, 1));
}

TEST(UIColor, DynamicColoursResolveByStyle)
{
    UIColor blue = UIColor::systemBlueColor();
    EXPECT_TRUE(blue.isDynamic());
    CGColor light = blue.resolvedCGColor(UIUserInterfaceStyle::light);
    CGColor dark = blue.resolvedCGColor(UIUserInterfaceStyle::dark);
    EXPECT_NEAR(light.green, 122 / 255.0, 1e-12);
    EXPECT_NEAR(dark.green, 132 / 255.0, 1e-12);
    // With no style given, a dynamic colour resolves as light.
    EXPECT_EQ(blue.resolvedCGColor(UIUserInterfaceStyle::unspecified), light);
    // Resolving fixes the colour to one appearance; the result no longer follows the style.
    EXPECT_FALSE(blue.resolvedColor(UIUserInterfaceStyle::dark).isDynamic());

    EXPECT_EQ(UIColor::labelColor().resolvedCGColor(UIUserInterfaceStyle::dark), CGColorGetConstantWhite());
    EXPECT_EQ(UIColor::systemBackgroundColor().resolvedCGColor(UIUserInterfaceStyle::dark), CGColorGetConstantBlack());
    EXPECT_NEAR(UIColor::secondaryLabelColor().resolvedCGColor(UIUserInterfaceStyle::light).alpha, 0.6, 1e-12);
    EXPECT_FALSE(UIColor::redColor().isDynamic());

    // CGColor() follows the calling thread's current style.
    UIColor::setCurrentInterfaceStyle(UIUserInterfaceStyle::dark);
    EXPECT_EQ(blue.CGColor(), dark);
    // Clears the thread's style again so that later tests do not run in dark. Unspecified then
    // reads back as light.
    UIColor::setCurrentInterfaceStyle(UIUserInterfaceStyle::unspecified);
    EXPECT_EQ(UIColor::currentInterfaceStyle(), UIUserInterfaceStyle::light);
    EXPECT_EQ(blue.CGColor(), light);

    // Alpha applies to both appearances, keeping the colour dynamic.
    UIColor faded = UIColor::labelColor().colorWithAlphaComponent(0.3);
    EXPECT_TRUE(faded.isDynamic());
    EXPECT_EQ(faded.resolvedCGColor(UIUserInterfaceStyle::light).alpha, 0.3);
    // Dark label text is still white and only its alpha has changed.
    EXPECT_EQ(faded.resolvedCGColor(UIUserInterfaceStyle::dark), (CGColor { 1, 1, 1, 0.3 }));
}

TEST(UIColor, HexStringsAreSixDigitsOnly)
{
    auto ring = UIColor::fromHexString("FF3A30");
    ASSERT_TRUE(ring);
    CGColor c = ring->CGColor();
    EXPECT_EQ(c.red, 1);
    // 0x3A is 58, so green is 58 / 255, about 0.227.
    EXPECT_NEAR(c.green, 0x3A / 255.0, 1e-12);
    EXPECT_NEAR(c.blue, 0x30 / 255.0, 1e-12);
    EXPECT_EQ(c.alpha, 1);
    EXPECT_EQ(UIColor::fromHexString("ffffff"), UIColor::whiteColor());
    EXPECT_EQ(ring->hexString(), "FF3A30");
    // Length alone does not decide: "FF 3A3" has six characters but one is a space, and the last
    // entry is a valid colour with a newline after it, which is not trimmed.
    for (const char* bad : { "", "FFF", "#FF3A30", "FF3A3", "FF3A300", "GG0000", "FF 3A3", "FF3A30\n" }) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(UIColor::fromHexString(bad));
    }
}

TEST(UIEdgeInsets, InsetARect)
{
    // The insets are top, left, bottom, right: the width is 100 - 15 - 19 = 66 and the height 50 -
    // 8 - 8 = 34.
    CGRect r = UIEdgeInsetsInsetRect(CGRectMake(0, 0, 100, 50), UIEdgeInsetsMake(8, 15, 8, 19));
    EXPECT_EQ(r, CGRectMake(15, 8, 66, 34));
    // Insets beyond the size leave a negative size rather than clamping.
    CGRect over = UIEdgeInsetsInsetRect(CGRectMake(0, 0, 10, 10), UIEdgeInsetsMake(0, 8, 0, 8));
    // 10 - 8 - 8 = -6, so callers must expect a negative size when the insets are too large.
    EXPECT_EQ(over.size.width, -6);
    EXPECT_EQ(UIEdgeInsetsMake(1, 2, 3, 4) + UIEdgeInsetsMake(1, 1, 1, 1), UIEdgeInsetsMake(2, 3, 4, 5));
}

} // namespace
