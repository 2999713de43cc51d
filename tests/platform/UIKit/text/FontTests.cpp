// Fonts: the preferred text styles, the weight scale, family resolution through fontconfig and
// vertical metrics.
#include <UIKit/text/FontLibrary.h>
#include <UIKit/text/TextLayout.h>
#include <UIKit/text/TextStyle.h>

#include <gtest/gtest.h>

namespace {

// Checks the lookups that text layout rests on: a text style to its font, a weight to its number
// and back, a family name to an installed family, and a font to its vertical metrics. The tests
// share no state and can run in any order. The style, family and metrics tests also measure real
// text, so a right value that layout ignores still fails. The family test needs Liberation Sans,
// DejaVu Sans and Noto Color Emoji installed, because it expects their exact names.
TEST(Fonts, PreferredTextStylesHaveTheDeviceSizes)
{
    struct Case {
        TextStyle style;
        const char* name;
        double size;
        FontWeight weight;
    } cases[] = {
        { TextStyle::largeTitle, "UICTFontTextStyleTitle0", 34, FontWeight::regular },
        { TextStyle::title1, "UICTFontTextStyleTitle1", 28, FontWeight::regular },
        { TextStyle::title2, "UICTFontTextStyleTitle2", 22, FontWeight::regular },
        { TextStyle::title3, "UICTFontTextStyleTitle3", 20, FontWeight::regular },
        { TextStyle::headline, "UICTFontTextStyleHeadline", 17, FontWeight::semibold },
        { TextStyle::subheadline, "UICTFontTextStyleSubhead", 15, FontWeight::regular },
        { TextStyle::body, "UICTFontTextStyleBody", 17, FontWeight::regular },
        { TextStyle::callout, "UICTFontTextStyleCallout", 16, FontWeight::regular },
        { TextStyle::footnote, "UICTFontTextStyleFootnote", 13, FontWeight::regular },
        { TextStyle::caption1, "UICTFontTextStyleCaption1", 12, FontWeight::regular },
        { TextStyle::caption2, "UICTFontTextStyleCaption2", 11, FontWeight::regular },
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        FontDescription font = preferredFont(row.style);
        EXPECT_EQ(font.pointSize, row.size);
        EXPECT_EQ(font.weight, row.weight);
        EXPECT_TRUE(font.isSystem());
        // The lookup also runs backwards, so each name must lead to the one style of its row.
        EXPECT_EQ(textStyleNamed(row.name), row.style);
    }
    // An unknown name gives no style; it does not fall back to body.
    EXPECT_EQ(textStyleNamed("UICTFontTextStyleNope"), std::nullopt);
    // The footnote style measures smaller than the body style.
    TextOptions footnote, bodyStyle;
    // Both measure the same string, so only the fonts, 13 against 17 points, can make the heights
    // differ.
    footnote.font = preferredFont(TextStyle::footnote);
    bodyStyle.font = preferredFont(TextStyle::body);
    EXPECT_LT(measureText("Saved photo", footnote).height, measureText("Saved photo", bodyStyle).height);
}

TEST(Fonts, WeightsRoundTripThroughTheDeviceNumbers)
{
    // The trip back works only while every weight has a number of its own; two sharing one would
    // return the same weight.
    for (FontWeight w : { FontWeight::ultraLight, FontWeight::thin, FontWeight::light, FontWeight::regular,
             FontWeight::medium, FontWeight::semibold, FontWeight::bold, FontWeight::heavy, FontWeight::black })
        EXPECT_EQ(fontWeightFromValue(fontWeightValue(w)), w);
    EXPECT_EQ(fontWeightValue(FontWeight::semibold), 0.3);
    EXPECT_EQ(fontWeightNumber(FontWeight::semibold), 600);
    // Input need not be exact: 0.31 lies 0.01 from semibold's 0.3 and still gives semibold.
    EXPECT_EQ(fontWeightFromValue(0.31), FontWeight::semibold);
    // Numbers past the heavy end give the heaviest weight.
    EXPECT_EQ(fontWeightFromValue(5), FontWeight::black);
    // NaN compares false with every number, so a plain nearest-value search could not place it;
    // regular is the required answer.
    EXPECT_EQ(fontWeightFromValue(NAN), FontWeight::regular);
}

TEST(Fonts, FamiliesResolveThroughFontconfig)
{
    EXPECT_EQ(resolvedFontFamily("Helvetica"), "Liberation Sans");
    EXPECT_EQ(resolvedFontFamily("DejaVu Sans"), "DejaVu Sans");
    // Case is ignored on the way in, and the answer carries the family's own spelling.
    EXPECT_EQ(resolvedFontFamily("dejavu sans"), "DejaVu Sans");
    EXPECT_EQ(resolvedFontFamily("Noto Color Emoji"), "Noto Color Emoji");
    // Fontconfig's matching offers a closest font for almost any name, so a mere fallback has to
    // be told apart from a real match.
    EXPECT_EQ(resolvedFontFamily("Certainly Not A Font"), std::nullopt);
    EXPECT_EQ(resolvedFontFamily(""), std::nullopt);

    // Helvetica text is set in the twin the project chose, not in the system font nor in
    // another twin a machine may have installed (URW's Nimbus Sans measures differently).
    TextOptions helvetica, system, twin;
    // `system` keeps the default options, while the two named fonts share one size so that their
    // widths can be equal.
    helvetica.font = FontDescription::named("Helvetica", 17);
    twin.font = FontDescription::named("Liberation Sans", 17);
    // Exact widths are compared because rounding to whole points could hide a small difference
    // between fonts.
    EXPECT_NE(TextLayout("Helvetica is not DejaVu", helvetica).exactSize().width,
        TextLayout("Helvetica is not DejaVu", system).exactSize().width);
    EXPECT_EQ(TextLayout("Helvetica is not DejaVu", helvetica).exactSize().width,
        TextLayout("Helvetica is not DejaVu", twin).exactSize().width);
}

TEST(Fonts, MetricsMatchTheMeasuredLine)
{
    for (double size : { 11.0, 17.0, 34.0 }) {
        SCOPED_TRACE(size);
        FontMetrics m = fontMetrics(FontDescription::system(size));
        EXPECT_GT(m.ascender, 0.6 * size);
        EXPECT_LT(m.descender, 0);
        // The descender is negative, so subtracting it adds the depth below the baseline: 16 and
        // -4 would give 20.
        EXPECT_DOUBLE_EQ(m.lineHeight, m.ascender - m.descender);
        TextOptions options;
        options.font = FontDescription::system(size);
        // The tolerance grows with the font: 1.7 points at size 17, 3.4 at size 34.
        EXPECT_NEAR(TextLayout("Hg", options).exactSize().height, m.lineHeight, 0.1 * size);
    }
}

} // namespace
