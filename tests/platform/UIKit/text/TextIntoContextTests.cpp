// Text drawn into a bitmap context looks as it always has: plain glyphs in their colour and
// colour emoji in theirs, at scales 1 and 3, with the context's alpha, against reference pictures
// (premultiplied RGBA, kept as PNG in fixtures/).
#include "PixelProbe.h"

#include <support/ImageReference.h>

#include <UIKit/text/TextLayout.h>

#include <CoreGraphics/CGContext.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

namespace {

using namespace TextTesting;

struct Case {
    const char* name; // the reference picture, fixtures/NAME.png
    const char* text;
    double pointSize;
    double scale;
    double alpha; // the context's
};

const Case cases[] = {
    { "mixed-36-at-1", "Go \U0001F642 go", 36, 1, 1 },
    { "mixed-36-at-3", "Go \U0001F642 go", 36, 3, 1 },
    { "mixed-36-at-1-half-alpha", "Go \U0001F642 go", 36, 1, 0.5 },
    { "emoji-80-at-3", "\U0001F355\U0001F600", 80, 3, 1 },
    { "plain-24-at-3", "Tavik 42", 24, 3, 1 },
};

// As an image context of the text's size does it: a context at the scale, the text at its origin.
CGImageRef draw(const Case& row)
{
    TextOptions options;
    options.font = FontDescription::system(row.pointSize);
    options.color = CGColor { 0.1, 0.45, 0.9, 1 }; // red and blue far apart: an exchange shows
    TextLayout layout(row.text, options);
    CGSize size = layout.size();
    auto width = std::size_t(std::ceil(size.width * row.scale)), height = std::size_t(std::ceil(size.height * row.scale));
    CGContextRef context = CGBitmapContextCreate(nullptr, width, height, 8, 0, CGColorSpaceCreateDeviceRGB(),
        kCGImageAlphaPremultipliedLast | kCGBitmapByteOrder32Big);
    if (!context)
        return nullptr;
    context->scaleCTM(row.scale, row.scale);
    context->setAlpha(row.alpha);
    layout.draw(context, CGPointZero);
    return context->createImage();
}

TEST(TextIntoContext, MatchesTheReferencePictures)
{
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        CGImageRef drawn = draw(row);
        ASSERT_TRUE(drawn);
        auto reference = ImageReference::readPNG(std::filesystem::path(TEXT_FIXTURES) / (std::string(row.name) + ".png"));
        ASSERT_TRUE(reference);
        // Resampling may differ in the last bits; a glyph a third of a pixel off is already far.
        auto d = ImageReference::compare(*drawn, *reference, 8);
        ASSERT_TRUE(d.sameSize) << drawn->width() << " x " << drawn->height();
        EXPECT_LT(d.mean, 0.5);
        EXPECT_LT(d.farShare, 0.002);
        // Something of both kinds is there: the text's blue, the emoji's yellow (red over blue).
        bool hasEmoji = std::string(row.text).find('\xF0') != std::string::npos;
        bool hasLetters = std::string(row.text).find_first_of("GoTa") != std::string::npos;
        int opaque = row.alpha == 1 ? 250 : 120;
        if (hasLetters) {
            EXPECT_GT(scan(*drawn, [&](Rgba p) { return p.a >= opaque && p.b > p.r + 100; }).count, 20);
        }
        if (hasEmoji) {
            EXPECT_GT(scan(*drawn, [&](Rgba p) { return p.a >= opaque && p.r > p.b + 100; }).count, 100);
        }
    }
}

// The emoji last drawn are kept decoded, up to a bound: one drawn again after hundreds of
// others have pushed it out is decoded anew and looks exactly as it did.
TEST(TextIntoContext, AnEmojiDrawnAgainAfterHundredsOfOthersLooksTheSame)
{
    const Case smile { "", "\U0001F642", 30, 3, 1 };
    CGImageRef first = draw(smile);
    ASSERT_TRUE(first);
    std::string many;
    for (char32_t c = 0x1F300; c < 0x1F450; ++c) // 336 pictographs, far past the bound
        many += std::string { char(0xF0), char(0x80 | (c >> 12 & 0x3F)), char(0x80 | (c >> 6 & 0x3F)), char(0x80 | (c & 0x3F)) };
    CGImageRef others = draw(Case { "", many.c_str(), 30, 1, 1 });
    ASSERT_TRUE(others);
    EXPECT_GT(scan(*others, [](Rgba p) { return p.a >= 250 && p.r > p.b + 100; }).count, 336 * 50) << "the others were drawn";
    CGImageRef again = draw(smile);
    ASSERT_TRUE(again);
    ASSERT_EQ(again->width(), first->width());
    ASSERT_EQ(again->height(), first->height());
    for (std::size_t y = 0; y < first->height(); ++y)
        ASSERT_EQ(std::memcmp(again->row(y), first->row(y), first->width() * 4), 0) << "row " << y;
}

} // namespace
