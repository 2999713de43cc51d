/*
 * Covers looking up fonts by weight, name, text style and descriptor, and the metrics and text
 * sizes that come from them. An unknown font name gives null, while an unknown text style falls
 * back to a usable font. Text sizes are compared with one another instead of with fixed widths, so
 * the tests don't depend on exact glyph metrics. Scaling is tested at the default content size,
 * where it changes nothing.
 */
#include <UIKit/NSAttributedString.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIFontDescriptor.h>

#include <gtest/gtest.h>

TEST(UIFontTests, SystemFontsAndWeights)
{
    struct Case {
        UIFontWeight weight;
        FontWeight expected;
    };
    const Case cases[] = {
        { UIFontWeightUltraLight, FontWeight::ultraLight }, { UIFontWeightThin, FontWeight::thin },
        { UIFontWeightLight, FontWeight::light }, { UIFontWeightRegular, FontWeight::regular },
        { UIFontWeightMedium, FontWeight::medium }, { UIFontWeightSemibold, FontWeight::semibold },
        { UIFontWeightBold, FontWeight::bold }, { UIFontWeightHeavy, FontWeight::heavy },
        { UIFontWeightBlack, FontWeight::black },
    };
    for (const auto& c : cases) {
        auto font = UIFont::systemFontOfSize(15, c.weight);
        // The numeric weight picks a named one for the font description, while the font still
        // reports the number it was asked for.
        EXPECT_EQ(font->fontDescription().weight, c.expected) << c.weight;
        EXPECT_EQ(font->weight(), c.weight);
    }
    auto bold = UIFont::boldSystemFontOfSize(20);
    EXPECT_EQ(bold->fontName(), ".SFUI-Bold");
    EXPECT_EQ(bold->familyName(), ".AppleSystemUIFont");
    EXPECT_EQ(bold->pointSize(), 20);
    EXPECT_GT(bold->ascender(), 0);
    EXPECT_LT(bold->descender(), 0);
    // The descender is negative, so subtracting it adds the depth below the baseline to the height
    // above it.
    EXPECT_NEAR(bold->lineHeight(), bold->ascender() - bold->descender(), 1e-9);
    // Doubling the size from 17 to 34 should double the line height; the tolerance leaves room for
    // rounding of the metrics.
    EXPECT_NEAR(UIFont::systemFontOfSize(34)->lineHeight(), 2 * UIFont::systemFontOfSize(17)->lineHeight(), 0.6);
}

TEST(UIFontTests, NamedFontsExistOrAreNull)
{
    auto helvetica = UIFont::fontWithName("Helvetica", 30);
    ASSERT_TRUE(helvetica) << "served by its metric twin";
    // The font keeps the name it was requested by, even when another face supplies the glyphs.
    EXPECT_EQ(helvetica->fontName(), "Helvetica");
    EXPECT_EQ(helvetica->pointSize(), 30);
    auto heavy = UIFont::fontWithName("Helvetica-Bold", 30);
    ASSERT_TRUE(heavy);
    // The weight is taken from the requested name, as no weight is passed separately.
    EXPECT_EQ(heavy->fontDescription().weight, FontWeight::bold);
    // No substitute is returned for an unknown or empty name, so callers have to handle null.
    EXPECT_EQ(UIFont::fontWithName("NoSuchFontAnywhere", 12), nullptr);
    EXPECT_EQ(UIFont::fontWithName("", 12), nullptr);
    EXPECT_EQ(helvetica->fontWithSize(12)->fontName(), "Helvetica");
}

TEST(UIFontTests, TextStylesAndScalingAtTheDefaultSize)
{
    EXPECT_EQ(UIFont::preferredFontForTextStyle(UIFontTextStyleBody)->pointSize(), 17);
    EXPECT_EQ(UIFont::preferredFontForTextStyle(UIFontTextStyleFootnote)->pointSize(), 13);
    // An unknown style gets the body size of 17.
    EXPECT_EQ(UIFont::preferredFontForTextStyle("not a style")->pointSize(), 17);
    auto headline = UIFontDescriptor::preferredFontDescriptorWithTextStyle(UIFontTextStyleHeadline);
    EXPECT_EQ(headline->fontDescription().weight, FontWeight::semibold);
    // Size 0 means the descriptor's own size, here 17; another size, such as the 25 below,
    // overrides it.
    auto font = UIFont::fontWithDescriptor(headline, 0);
    EXPECT_EQ(font->pointSize(), 17);
    EXPECT_EQ(font->textStyle(), UIFontTextStyleHeadline);
    EXPECT_EQ(UIFont::fontWithDescriptor(headline, 25)->pointSize(), 25);
    // Compares the font with itself after scaling, at a content size where the factor is 1.
    EXPECT_EQ(UIFontMetrics::defaultMetrics()->scaledFontForFont(font), font) << "identity at the default content size";
    EXPECT_EQ(UIFontMetrics::metricsForTextStyle(UIFontTextStyleBody)->scaledValueForValue(12), 12);
}

TEST(UIFontTests, StringSizeFollowsTheFontAttribute)
{
    CGSize plain = NSStringSizeWithAttributes("Tavik", {});
    CGSize big = NSStringSizeWithAttributes("Tavik", { { NSFontAttributeName, UIFont::systemFontOfSize(36) } });
    EXPECT_GT(plain.width, 0);
    // 36 is three times the default 12. Asking for more than twice the width leaves slack for the
    // two typefaces having different proportions.
    EXPECT_GT(big.width, plain.width * 2) << "the default is Helvetica 12";
    EXPECT_EQ(NSStringSizeWithAttributes("", {}), CGSizeZero);
}
