// The colour model of the slider: HSBColor's constants and conversions, the pairing constructor,
// the standard gradient's stops and the colour at a position along it.
#include <Tavik/editor/ColorSlider/Gradient.h>

#include <gtest/gtest.h>

namespace {

void expectNear(const HSBColor& actual, const HSBColor& expected, double tolerance)
{
    // Hue is compared as a plain number, not around the colour circle, so hue 0 and hue 1 count as
    // 1 apart although both are red.
    EXPECT_NEAR(actual.hue, expected.hue, tolerance);
    EXPECT_NEAR(actual.saturation, expected.saturation, tolerance);
    EXPECT_NEAR(actual.brightness, expected.brightness, tolerance);
}

} // namespace

TEST(HSBColor, ConstantsAndConversionsFollowThePlatformColour)
{
    EXPECT_EQ(HSBColor::white, (HSBColor { 1, 0, 1 }));
    EXPECT_EQ(HSBColor::black, (HSBColor { 0, 1, 0 }));
    // The two colours differ only in hue, which has no visible effect at saturation 0; they look
    // alike and must still be unequal.
    EXPECT_NE(HSBColor::white, (HSBColor { 0, 0, 1 })) << "equality compares every component";

    EXPECT_EQ(HSBColor::white.toUIColor().CGColor(), UIColor::whiteColor().CGColor());
    EXPECT_EQ((HSBColor { 0.5, 1, 1 }).toUIColor().CGColor(), UIColor::cyanColor().CGColor());
    // The three components carry no alpha, so the conversion has to supply full opacity itself.
    EXPECT_EQ(HSBColor::black.toUIColor().alpha(), 1);

    // The platform reports a grey with hue 0 and saturation 0: the written white is not the
    // gradient's white.
    EXPECT_EQ(HSBColor::fromUIColor(UIColor::whiteColor()), (HSBColor { 0, 0, 1 }));
    // The source's alpha of 0.5 has no place among the three components and is dropped; the small
    // tolerance absorbs floating-point rounding.
    expectNear(HSBColor::fromUIColor(UIColor::colorWithHue(0.3, 0.6, 0.8, 0.5)), { 0.3, 0.6, 0.8 }, 1e-12);
}

TEST(Gradient, PairsTheListsDropsTheExcessAndSortsByLocation)
{
    // The colours differ only in hue, so a failing row shows which colour went where.
    const HSBColor a { 0.1, 1, 1 }, b { 0.2, 1, 1 }, c { 0.3, 1, 1 };
    // The lists are cut to the shorter length before they are sorted: { a } with { 0.4, 0.1, 0 }
    // gives a at 0.4, while sorting first would put a at 0. Equal locations need a stable sort:
    // with { 0.5, 0.5, 0 }, c moves to the front and a stays ahead of b.
    struct Case {
        const char* what;
        std::vector<HSBColor> colors;
        std::vector<double> locations;
        std::vector<HSBColor> expectedColors;
        std::vector<double> expectedLocations;
    } cases[] {
        { "already ascending", { a, b, c }, { 0, 0.5, 1 }, { a, b, c }, { 0, 0.5, 1 } },
        { "sorted with their colours", { a, b, c }, { 1, 0, 0.5 }, { b, c, a }, { 0, 0.5, 1 } },
        { "more colours than locations", { a, b, c }, { 0.7, 0.2 }, { b, a }, { 0.2, 0.7 } },
        { "more locations than colours", { a }, { 0.4, 0.1, 0 }, { a }, { 0.4 } },
        { "equal locations keep their order", { a, b, c }, { 0.5, 0.5, 0 }, { c, a, b }, { 0, 0.5, 0.5 } },
        { "empty", {}, { 0.3 }, {}, {} },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        Gradient gradient(row.colors, row.locations);
        EXPECT_EQ(gradient.colors, row.expectedColors);
        EXPECT_EQ(gradient.locations, row.expectedLocations);
    }
}

TEST(Gradient, StandardHasWhiteElevenHueStopsAndBlack)
{
    Gradient gradient = Gradient::standard(1.0, 0.15, 0.15);
    // The inner stops sit at 0.15 + 0.7 * hue, where 0.7 is what the two insets of 0.15 leave of
    // the bar. Hue 0.01 lands at 0.157, hue 0.1 at 0.22 and hue 0.99 at 0.843.
    const double expected[] { 0, 0.157, 0.22, 0.29, 0.36, 0.43, 0.50, 0.57, 0.64, 0.71, 0.78, 0.843, 1 };
    // The sizes are asserted, not just expected, because the loop and the checks after it index up
    // to stop 12.
    ASSERT_EQ(gradient.locations.size(), 13u);
    ASSERT_EQ(gradient.colors.size(), 13u);
    for (std::size_t i = 0; i < 13; ++i)
        EXPECT_NEAR(gradient.locations[i], expected[i], 1e-12) << "stop " << i;
    EXPECT_EQ(gradient.colors.front(), HSBColor::white);
    EXPECT_EQ(gradient.colors.back(), HSBColor::black);
    EXPECT_EQ(gradient.colors[1], (HSBColor { 0.01, 1, 1 }));
    EXPECT_EQ(gradient.colors[11], (HSBColor { 0.99, 1, 1 }));

    // Saturation and insets reach the hue stops and their places; the ends stay fixed.
    Gradient pale = Gradient::standard(0.5, 0.2, 0.1);
    // Index 0 is white and index 1 is hue 0.01, so index 5 is hue 0.4. Unequal insets show which
    // one shifts the start: 0.2 + 0.7 * 0.4 = 0.48.
    EXPECT_EQ(pale.colors[5], (HSBColor { 0.4, 0.5, 1 }));
    EXPECT_NEAR(pale.locations[5], 0.2 + 0.7 * 0.4, 1e-12);
    EXPECT_EQ(pale.locations.front(), 0);
    EXPECT_EQ(pale.locations.back(), 1);
    EXPECT_EQ(pale.colors.front(), HSBColor::white);
}

TEST(Gradient, ColourAtAPositionOfTheStandardBar)
{
    Gradient gradient = Gradient::standard(1.0, 0.15, 0.15);
    struct Case {
        double x;
        // At 0.4 the fraction between the stops is 0.04 / 0.07 = 0.571, so the hue is 0.3 + 0.1 *
        // 0.571 = 0.357. At 0.92 it is 0.077 / 0.157 = 0.490, which leaves brightness 0.5096 and
        // hue 0.99 * 0.5096 = 0.5045.
        HSBColor expected;
        // Zero demands the exact end colour, as at -0.5, 0 and 1.5; 5e-4 suits expected values
        // rounded to three or four decimals.
        double tolerance;
        const char* what;
    } cases[] {
        { -0.5, { 1, 0, 1 }, 0, "before the start: the first colour" },
        { 0, { 1, 0, 1 }, 0, "the top: white with hue 1" },
        { 0.075, { 0.483, 0.478, 1 }, 5e-4, "white band: hue sweeps down, saturation rises" },
        { 0.157, { 1, 1, 1 }, 1e-9, "the end of the white band: each component at its larger value" },
        { 0.4, { 0.357, 1, 1 }, 5e-4, "between the stops 0.36 and 0.43" },
        { 0.92, { 0.5045, 1, 0.5096 }, 5e-4, "black band: hue sweeps while brightness falls" },
        { 1, { 0, 1, 0 }, 1e-9, "the bottom: black" },
        { 1.5, { 0, 1, 0 }, 0, "beyond the last location: the last colour" },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        expectNear(gradient.colorAt(row.x), row.expected, row.tolerance);
    }
    // Just past the white band the spectrum starts at its first stop: hue 1 and hue 0.01 are
    // both red, so the bar shows no seam there.
    expectNear(gradient.colorAt(0.1571), { 0.0101, 1, 1 }, 5e-4);
}

TEST(Gradient, ColourAtNeverFaultsOnSmallGradients)
{
    // With no stops there is nothing to clamp to, so the result is the default colour.
    EXPECT_EQ(Gradient().colorAt(0.5), HSBColor {});
    // A single stop has no neighbour to blend with; both sides of it must give its own colour.
    Gradient single({ HSBColor { 0.4, 1, 1 } }, { 0.5 });
    EXPECT_EQ(single.colorAt(0.2), (HSBColor { 0.4, 1, 1 }));
    EXPECT_EQ(single.colorAt(0.9), (HSBColor { 0.4, 1, 1 }));
}
