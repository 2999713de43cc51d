// System symbols: every name of the table draws a template mask from the icon font, composed
// digit symbols cut their digit out, unknown names have no image, weights thicken.
#include "PixelProbe.h"

#include <UIKit/text/SystemSymbols.h>

#include <gtest/gtest.h>

namespace {

using namespace TextTesting;

TEST(SystemSymbols, EveryTableNameDrawsATemplate)
{
    std::vector<std::string> names = systemSymbolTableNames();
    ASSERT_GE(names.size(), 40u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(systemSymbolExists(name));
        Ref<CGImage> image = renderSystemSymbol(name, 20, FontWeight::regular, 2);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width(), 48u); // round(1.2 × 20) points at scale 2
        EXPECT_EQ(image->height(), 48u);
        int pixels = 48 * 48;
        int covered = scan(*image, inked).count;
        EXPECT_GT(covered, pixels / 50);  // a glyph, not a speck
        EXPECT_LT(covered, pixels * 9 / 10); // and not a filled box
        EXPECT_EQ(scan(*image, [](Rgba p) { return p.r || p.g || p.b; }).count, 0); // black mask only
    }
}

TEST(SystemSymbols, ComposedNumbersCutTheDigitOut)
{
    for (const char* name : { "1.circle.fill", "3.circle.fill", "15.circle.fill", "50.circle.fill", "0.square.fill",
             "6.square.fill", "number.circle.fill" }) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(systemSymbolExists(name));
        Ref<CGImage> image = renderSystemSymbol(name, 20, FontWeight::regular, 2);
        ASSERT_TRUE(image);
        InkBox plate = scan(*image, inked);
        EXPECT_GT(plate.count, 48 * 48 / 2);
        // The digit is a hole in the middle of the plate.
        InkBox hole = scan(*image, [](Rgba p) { return p.a == 0; });
        int holesInside = 0;
        for (int y = 14; y < 34; ++y) {
            for (int x = 14; x < 34; ++x)
                holesInside += image->pixel(x, y)[3] == 0;
        }
        EXPECT_GT(holesInside, 20);
        EXPECT_GT(hole.count, 0);
    }
    // Different digits draw differently.
    auto bytes = [](const char* name) {
        auto pixels = renderSystemSymbol(name, 20, FontWeight::regular, 1)->pixels();
        return std::vector<std::uint8_t>(pixels->begin(), pixels->end());
    };
    EXPECT_NE(bytes("3.circle.fill"), bytes("5.circle.fill"));
}

TEST(SystemSymbols, UnknownNamesHaveNoImage)
{
    for (const char* name : { "", "camera.fill.not", "51.circle.fill", "-1.circle.fill", "05.circle.fill",
             "3.triangle.fill", "circle.fill", "CAMERA.FILL" }) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(systemSymbolExists(name));
        EXPECT_EQ(renderSystemSymbol(name, 20), nullptr);
    }
    EXPECT_EQ(renderSystemSymbol("xmark", 0), nullptr);
    EXPECT_EQ(renderSystemSymbol("xmark", 20, FontWeight::regular, -1), nullptr);
}

TEST(SystemSymbols, HeavierWeightsCoverMore)
{
    int regular = scan(*renderSystemSymbol("xmark", 30, FontWeight::regular, 2), inked).count;
    int bold = scan(*renderSystemSymbol("xmark", 30, FontWeight::bold, 2), inked).count;
    int black = scan(*renderSystemSymbol("xmark", 30, FontWeight::black, 2), inked).count;
    EXPECT_LT(regular, bold);
    EXPECT_LT(bold, black);
    EXPECT_EQ(scan(*renderSystemSymbol("xmark", 30, FontWeight::light, 2), inked).count, regular);
}

} // namespace
