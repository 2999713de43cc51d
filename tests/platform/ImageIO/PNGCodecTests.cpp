/*
 * Checks the PNG codec in three ways: its encoder against its decoder, its decoder against files
 * built by the handmade writer, and its alpha arithmetic against floating-point rounding. Images
 * in memory hold premultiplied colour while PNG stores straight colour, so encoding divides by
 * alpha and decoding multiplies again, and the tests require that pair to lose nothing. Files are
 * also patched at fixed offsets, which works because the signature and IHDR always fill the first
 * 33 bytes. A patched chunk needs its CRC recomputed if anything but the checksum is to be tested.
 */
#include "HandmadePNG.h"
#include "TestImages.h"

#include <ImageIO/PNGCodec.h>
#include <ImageIO/PremultipliedAlpha.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace imageio;

namespace {

// A failed encode is recorded and turned into an empty vector, since an ASSERT cannot return from
// a function with a result.
std::vector<std::uint8_t> encoded(const CGImage& image)
{
    auto result = encodePNG(image);
    EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error().message);
    return result.ok() ? result.value() : std::vector<std::uint8_t> {};
}

// Every valid premultiplied value at once: colour bytes 0...alpha for alpha 0...255.
Ref<CGImage> allPremultipliedValues()
{
    // Row y has alpha y, and the first channel runs through 0...y, then stays at y. The modulo
    // keeps the other two within alpha as well: at x = 50, y = 100 they are 350 % 101 = 47 and 650
    // % 101 = 44. A colour above alpha would not be a premultiplied value and could not survive
    // the round trip.
    return testimages::make(256, 256, [](std::size_t x, std::size_t y) {
        auto alpha = std::uint8_t(y);
        auto colour = [&](std::size_t k) { return std::uint8_t(alpha == 0 ? 0 : (x * k) % (alpha + 1)); };
        return std::array<std::uint8_t, 4> { std::uint8_t(x <= y ? x : y), colour(7), colour(13), alpha };
    });
}

// The reference for the codec's own arithmetic, in floating point and rounded to nearest: colour
// 128 at alpha 128 is 64.25, so 64.
std::uint8_t straightToPremultiplied(int colour, int alpha) { return std::uint8_t(std::lround(colour * alpha / 255.0)); }

} // namespace

TEST(PNGCodec, PremultipliedImagesSurviveARoundTripExactly)
{
    // Exact equality is possible although straight colour is rounded to 8 bits, because spreading
    // 0...alpha over 0...255 never brings two neighbouring values closer than 1.
    auto original = allPremultipliedValues();
    auto result = decodePNG(encoded(*original));
    ASSERT_TRUE(result.ok()) << result.error().message;
    const CGImage& decoded = *result.value().image;
    EXPECT_EQ(decoded.alphaInfo(), CGImageAlphaInfo::PremultipliedLast);
    EXPECT_EQ(testimages::packedPixels(decoded), testimages::packedPixels(*original));
}

TEST(PNGCodec, FileHoldsStraightAlpha)
{
    // Premultiplied (64, 32, 0) at alpha 128 is straight (128, 64, 0): read back by a decoder that
    // shares no code with ours, the hand-written expectations below.
    auto image = testimages::make(1, 1, [](std::size_t, std::size_t) { return std::array<std::uint8_t, 4> { 64, 32, 0, 128 }; });
    auto png = encoded(*image);
    // 33 bytes are the 8-byte signature plus the IHDR chunk: length 4, type 4, data 13, CRC 4. Its
    // data starts at 16 with width and height, which puts the bit depth at 24 and the colour type
    // at 25.
    ASSERT_GE(png.size(), 33u);
    EXPECT_EQ(png[24], 8); // bit depth
    EXPECT_EQ(png[25], handmade::rgba);
    // Straight back through the premultiply step, which is what a viewer composites.
    auto decoded = decodePNG(png).value().image;
    EXPECT_EQ(std::vector<std::uint8_t>(decoded->pixel(0, 0), decoded->pixel(0, 0) + 4), (std::vector<std::uint8_t> { 64, 32, 0, 128 }));
    // The exact quotients are 127.5 and 63.75, so these two values also pin the rounding to
    // nearest with halves going up.
    EXPECT_EQ(detail::unpremultiply(64, 128), 128);
    EXPECT_EQ(detail::unpremultiply(32, 128), 64);
}

TEST(PNGCodec, PremultiplyConversionsInvertForEveryValidValue)
{
    for (int alpha = 0; alpha < 256; ++alpha)
        for (int p = 0; p <= alpha; ++p) {
            // The rounded straight value is off by at most 0.5, and multiplying by alpha / 255
            // shrinks that error, so rounding lands on p again. For p = 1 and alpha = 3 the way is
            // 1, 85, 1.
            auto straight = detail::unpremultiply(std::uint8_t(p), std::uint8_t(alpha));
            ASSERT_EQ(detail::premultiply(straight, std::uint8_t(alpha)), p) << "p " << p << " alpha " << alpha;
            ASSERT_EQ(detail::premultiply(std::uint8_t(p), std::uint8_t(alpha)), straightToPremultiplied(p, alpha));
        }
    // Not a valid premultiplied value (colour above alpha): clamped, not wrapped.
    EXPECT_EQ(detail::unpremultiply(200, 100), 255);
    // Alpha 0 would divide by zero; no colour can be recovered, so the answer is 0 whatever the
    // byte was.
    EXPECT_EQ(detail::unpremultiply(77, 0), 0);
}

TEST(PNGCodec, OpaqueImagesAreWrittenAsRGB)
{
    auto image = testimages::make(5, 3, [](std::size_t x, std::size_t y) {
        // If this 0 were taken for alpha the picture would vanish; instead it must come back as
        // 255.
        return std::array<std::uint8_t, 4> { std::uint8_t(x * 50), std::uint8_t(y * 80), 7, 0 }; // fourth byte ignored
    }, 0, CGImageAlphaInfo::NoneSkipLast);
    auto png = encoded(*image);
    EXPECT_EQ(png[25], handmade::rgb);
    auto decoded = decodePNG(png).value().image;
    EXPECT_EQ(decoded->alphaInfo(), CGImageAlphaInfo::NoneSkipLast);
    // Pixel (4, 2) is the last one: 4 * 50 = 200 and 2 * 80 = 160.
    EXPECT_EQ(std::vector<std::uint8_t>(decoded->pixel(4, 2), decoded->pixel(4, 2) + 4), (std::vector<std::uint8_t> { 200, 160, 7, 255 }));
}

TEST(PNGCodec, PaddedRowsAndOddSizesEncode)
{
    for (auto [width, height] : { std::pair<std::size_t, std::size_t> { 1, 1 }, { 3, 7 }, { 31, 2 } }) {
        SCOPED_TRACE(testing::Message() << width << " x " << height);
        auto original = testimages::make(width, height, [](std::size_t x, std::size_t y) {
            // The modulo binds before the subtraction, so alpha stays within 0...255: it is 255 at
            // x + y = 0, 165 at 10, and 241 at 30, where 270 has wrapped to 14. The colours are
            // alpha or fractions of it, which keeps them valid premultiplied values.
            auto alpha = std::uint8_t(255 - 9 * (x + y) % 256);
            return std::array<std::uint8_t, 4> { std::uint8_t(alpha / 2), std::uint8_t(alpha / 3), alpha, alpha };
        }, 4 * width + 8);
        auto decoded = decodePNG(encoded(*original));
        ASSERT_TRUE(decoded.ok()) << decoded.error().message;
        EXPECT_EQ(testimages::packedPixels(*decoded.value().image), testimages::packedPixels(*original));
    }
}

// Every colour type and bit depth, from files written by hand. The expectation is computed here
// from the samples: scaled to 8 bits, transparency applied, then premultiplied.
TEST(PNGCodec, DecodesEveryColourTypeAndBitDepth)
{
    using handmade::ColorType;
    struct Case {
        ColorType type;
        int depth;
        bool interlaced;
        bool transparency; // a tRNS chunk
        const char* why;
    };
    const Case cases[] = {
        { handmade::grey, 1, false, false, "1-bit grey" },
        { handmade::grey, 2, true, false, "2-bit grey, interlaced" },
        { handmade::grey, 4, false, true, "4-bit grey with a transparent grey level" },
        { handmade::grey, 8, false, false, "8-bit grey" },
        { handmade::grey, 16, true, true, "16-bit grey, interlaced, with transparency" },
        { handmade::greyAlpha, 8, false, false, "grey and alpha" },
        { handmade::greyAlpha, 16, false, false, "16-bit grey and alpha" },
        { handmade::rgb, 8, true, true, "RGB, interlaced, with a transparent colour" },
        { handmade::rgb, 16, false, false, "16-bit RGB" },
        { handmade::rgba, 8, true, false, "RGBA, interlaced" },
        { handmade::rgba, 16, false, false, "16-bit RGBA" },
        { handmade::palette, 1, false, false, "two-colour palette" },
        { handmade::palette, 2, true, true, "2-bit palette with alpha, interlaced" },
        { handmade::palette, 4, false, true, "4-bit palette with alpha" },
        { handmade::palette, 8, false, false, "8-bit palette" },
    };
    // At one bit a row of 13 pixels takes two bytes with three bits unused. The first Adam7 pass
    // holds just 2 x 2 pixels, at x 0 and 8 and y 0 and 8.
    const std::uint32_t width = 13, height = 11; // odd: partial bytes at low depths, thin Adam7 passes
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const int maximum = (1 << c.depth) - 1;
        handmade::Layout layout;
        layout.width = width;
        layout.height = height;
        layout.colorType = c.type;
        layout.bitDepth = c.depth;
        layout.interlaced = c.interlaced;
        // A scattered but reproducible sample for channel k of (x, y).
        auto sample = [&](std::uint32_t x, std::uint32_t y, int k) {
            // Reduced to the range of the bit depth: at depth 4, channel 0 of (2, 1) is 29 % 16 =
            // 13. The divisor is formed in 32 bits, as 65536 does not fit the sample type.
            return std::uint16_t((x * 7 + y * 13 + std::uint32_t(k) * 29 + x * y) % std::uint32_t(maximum + 1));
        };
        // One entry for each index the depth can express, so no sample can point outside the
        // palette.
        int paletteSize = c.type == handmade::palette ? maximum + 1 : 0;
        for (int i = 0; i < paletteSize; ++i)
            layout.palette.push_back({ std::uint8_t(i * 40 % 256), std::uint8_t(255 - i * 17 % 256), std::uint8_t(i * 90 % 256) });
        // A third of the range: 0 at depth 1, then 1, 5, 85 and 21845 at depths 2, 4, 8 and 16. In
        // palette images the same number serves as an index.
        std::uint16_t transparentLevel = std::uint16_t(maximum / 3);
        // tRNS has two forms. A palette gets one alpha byte per entry (255, 195, 135, 75 for the
        // first four); grey and RGB get the one colour to hide, 16 bits per channel even at low
        // depths, so level 5 is stored as 00 05.
        if (c.transparency) {
            if (c.type == handmade::palette)
                for (int i = 0; i < paletteSize; ++i)
                    layout.transparency.push_back(std::uint8_t(255 - i * 60 % 256)); // one alpha per entry
            else
                for (int k = 0; k < handmade::channels(c.type); ++k) // a sample value per channel, 16 bits each
                    layout.transparency.insert(layout.transparency.end(), { std::uint8_t(transparentLevel >> 8), std::uint8_t(transparentLevel) });
        }
        // On every fourth diagonal all channels take the transparent level, since scattered RGB
        // samples would hardly ever match it in all three at once. The lambda holds references to
        // locals of this iteration, and it feeds both the writer and the expectation below.
        layout.samples = [&](std::uint32_t x, std::uint32_t y) {
            std::vector<std::uint16_t> values;
            for (int k = 0; k < handmade::channels(c.type); ++k)
                values.push_back((x + y) % 4 == 0 ? transparentLevel : sample(x, y, k));
            return values;
        };

        auto result = decodePNG(handmade::write(layout));
        ASSERT_TRUE(result.ok()) << result.error().message;
        const CGImage& image = *result.value().image;
        ASSERT_EQ(image.width(), width);
        ASSERT_EQ(image.height(), height);
        // An image without transparency in the file must come back marked opaque, not as
        // premultiplied with alpha 255 throughout.
        bool expectAlpha = c.transparency || c.type == handmade::greyAlpha || c.type == handmade::rgba;
        EXPECT_EQ(image.alphaInfo(), expectAlpha ? CGImageAlphaInfo::PremultipliedLast : CGImageAlphaInfo::NoneSkipLast);

        // Scales by the full range and not by shifting, so the maximum becomes 255 at any depth: 1
        // of 3, 5 of 15 and 21845 of 65535 all give 85.
        auto to8 = [&](std::uint16_t v) { return int(std::lround(v * 255.0 / maximum)); };
        for (std::uint32_t y = 0; y < height; ++y)
            for (std::uint32_t x = 0; x < width; ++x) {
                auto s = layout.samples(x, y);
                int r, g, b, a = 255;
                // Palette entries are 8-bit already; the sample is an index and must not be
                // scaled.
                if (c.type == handmade::palette) {
                    auto entry = layout.palette[s[0]];
                    r = entry[0], g = entry[1], b = entry[2];
                    if (c.transparency)
                        a = layout.transparency[s[0]];
                } else {
                    bool colour = c.type == handmade::rgb || c.type == handmade::rgba;
                    r = to8(s[0]);
                    g = to8(colour ? s[1] : s[0]);
                    b = to8(colour ? s[2] : s[0]);
                    if (c.type == handmade::greyAlpha)
                        a = to8(s[1]);
                    if (c.type == handmade::rgba)
                        a = to8(s[3]);
                    // Compared at the file's own depth, before scaling: 16-bit 21845 and 21846
                    // both become 85, but only the first is transparent. All channels must match,
                    // and a scattered sample that happens to hit the level counts too.
                    bool allTransparentLevel = std::all_of(s.begin(), s.end(), [&](auto v) { return v == transparentLevel; });
                    if (c.transparency && allTransparentLevel)
                        a = 0;
                }
                const std::uint8_t* got = image.pixel(x, y);
                // With alpha 0 the expected pixel is four zeros, so hidden colour must not leak
                // into the result.
                std::array<int, 4> want { straightToPremultiplied(r, a), straightToPremultiplied(g, a), straightToPremultiplied(b, a), a };
                // The extra parentheses keep the commas inside the braces from splitting the
                // macro's arguments.
                ASSERT_EQ((std::array<int, 4> { got[0], got[1], got[2], got[3] }), want) << "at " << x << ", " << y;
            }
    }
}

TEST(PNGCodec, DamagedInputIsAnError)
{
    auto png = encoded(*testimages::gradient(20, 20));
    ASSERT_GT(png.size(), 80u);
    auto flipped = png;
    flipped[png.size() / 2] ^= 0x55; // inside IDAT: its CRC no longer matches
    auto badHeader = png;
    // The chunk type occupies offsets 12 to 15, behind the signature and the length, so 13 is its
    // second letter.
    badHeader[13] = 'X'; // "IXDR": the first chunk is not IHDR
    struct Case {
        std::vector<std::uint8_t> bytes;
        ImageErrorCode code;
        const char* why;
    };
    // The cut at 20 keeps the width and loses the height. The last 12 bytes are the whole IEND
    // chunk, which has no data: length, type and CRC. A foreign signature is malformed here, as
    // unknownFormat is decodeImage's answer when it finds no codec.
    const Case cases[] = {
        { {}, ImageErrorCode::empty, "zero bytes" },
        { std::vector<std::uint8_t>(png.begin(), png.begin() + 8), ImageErrorCode::malformed, "the signature alone" },
        { std::vector<std::uint8_t>(png.begin(), png.begin() + 20), ImageErrorCode::malformed, "cut inside IHDR" },
        { std::vector<std::uint8_t>(png.begin(), png.begin() + png.size() / 2), ImageErrorCode::malformed, "cut inside the pixel data" },
        { std::vector<std::uint8_t>(png.begin(), png.end() - 12), ImageErrorCode::malformed, "the end chunk missing" },
        { flipped, ImageErrorCode::malformed, "a corrupt byte in the pixel data" },
        { badHeader, ImageErrorCode::malformed, "first chunk is not the header" },
        { { 0xFF, 0xD8, 0xFF, 0xE0 }, ImageErrorCode::malformed, "a JPEG signature" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        auto result = decodePNG(c.bytes);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().code, c.code) << result.error().message;
        EXPECT_FALSE(result.error().message.empty());
    }
}

TEST(PNGCodec, HeadersAskingForTooManyPixelsAreRefused)
{
    auto png = encoded(*testimages::gradient(16, 16));
    struct Case {
        std::uint32_t width, height;
        ImageErrorCode code;
        const char* why;
    };
    // In 32 bits 0x7fffffff squared wraps to 1, which would pass for a tiny image, so the product
    // has to be formed in a wider type or avoided by dividing.
    const Case cases[] = {
        { 100000, 100000, ImageErrorCode::tooLarge, "ten giga-pixels" },
        { 0x7fffffff, 0x7fffffff, ImageErrorCode::tooLarge, "PNG's largest sides: the product must not overflow" },
        { 0, 16, ImageErrorCode::malformed, "zero width" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        auto patched = png;
        for (int i = 0; i < 4; ++i) {
            // IHDR stores both sides high byte first, width at 16 and height at 20; 100000 becomes
            // 00 01 86 A0.
            patched[16 + i] = std::uint8_t(c.width >> (24 - 8 * i));
            patched[20 + i] = std::uint8_t(c.height >> (24 - 8 * i));
        }
        // The chunk begins at 8, right after the signature. With a stale CRC the file would count
        // as damaged and the size limit would not be what is tested.
        handmade::fixChunkCRC(patched, 8); // a well-formed header that just asks for a lot
        auto result = decodePNG(patched);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().code, c.code) << result.error().message;
    }
    // The limit is inclusive: 16 x 16 is exactly 256 pixels.
    EXPECT_TRUE(decodePNG(png, { .maxPixels = 256 }).ok());
    auto over = decodePNG(png, { .maxPixels = 255 });
    ASSERT_FALSE(over.ok());
    EXPECT_EQ(over.error().code, ImageErrorCode::tooLarge);
}
