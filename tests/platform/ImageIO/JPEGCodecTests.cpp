/*
 * Drives the JPEG encoder and decoder against each other and against bytes patched in the file.
 * Because JPEG is lossy, pictures are compared within tolerances, and exact equality is kept for
 * sizes, the filled fourth byte, and encodings that must repeat byte for byte. The helpers find
 * the frame header in an encoded file, so tests can read its sampling factors or overwrite its
 * dimensions; JPEG has no checksum, so such a patch needs no further repair. Error tests look at
 * the code as well as the failure, since callers can tell damaged data from a refused size.
 */
#include "TestImages.h"

#include <ImageIO/JPEGCodec.h>

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

using namespace imageio;

namespace {

// Uses EXPECT rather than ASSERT because an ASSERT can only return from a void function. On
// failure the caller gets an empty vector and carries on, with the failure already recorded.
std::vector<std::uint8_t> encoded(const CGImage& image, JPEGEncodeOptions options = {})
{
    auto result = encodeJPEG(image, options);
    EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error().message);
    return result.ok() ? result.value() : std::vector<std::uint8_t> {};
}

// Offset of the SOF0 marker's frame header (height at +5, width at +7).
std::size_t frameHeader(const std::vector<std::uint8_t>& jpeg)
{
    // Scans byte by byte from just behind SOI instead of walking segment lengths. The bound keeps
    // offsets up to +9 inside the file, which covers the size fields at +5 to +8.
    for (std::size_t i = 2; i + 9 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0)
            return i;
    ADD_FAILURE() << "no SOF0 marker";
    return 0;
}

// Changes only the declared size, high byte first and height before width; the scan data still
// describes the old picture. 65500 is 0xFFDC, so it is stored as FF DC.
void setFrameSize(std::vector<std::uint8_t>& jpeg, std::uint16_t width, std::uint16_t height)
{
    std::size_t sof = frameHeader(jpeg);
    jpeg[sof + 5] = std::uint8_t(height >> 8);
    jpeg[sof + 6] = std::uint8_t(height);
    jpeg[sof + 7] = std::uint8_t(width >> 8);
    jpeg[sof + 8] = std::uint8_t(width);
}

} // namespace

TEST(JPEGCodec, RoundTripStaysWithinToleranceAtQuality90)
{
    struct Case {
        std::size_t width, height, bytesPerRow;
        const char* why;
    };
    // The sizes move around the 8-pixel block and the 16-pixel macroblock of 4:2:0. The last case
    // has 28 bytes of pixels in a row of 40, so reading it as tightly packed would shear the
    // picture.
    const Case cases[] = {
        { 1, 1, 0, "a single pixel, smaller than one block" },
        { 3, 5, 0, "odd sizes: partial blocks and odd chroma in 4:2:0" },
        { 17, 9, 0, "one pixel past a macroblock edge" },
        { 64, 48, 0, "whole macroblocks" },
        { 7, 6, 7 * 4 + 12, "padded rows: the encoder must step by bytesPerRow" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        auto original = testimages::gradient(c.width, c.height, c.bytesPerRow);
        ASSERT_TRUE(original);
        auto result = decodeJPEG(encoded(*original, { .quality = 90 }));
        ASSERT_TRUE(result.ok()) << result.error().message;
        const CGImage& decoded = *result.value().image;
        // The sizes must match before the pixels are compared, as the comparison below walks both
        // pictures.
        ASSERT_EQ(decoded.width(), c.width);
        ASSERT_EQ(decoded.height(), c.height);
        EXPECT_EQ(decoded.alphaInfo(), CGImageAlphaInfo::NoneSkipLast);
        auto difference = testimages::colourDifference(*original, decoded);
        // Two limits catch different faults: the maximum finds one bad block that the mean would
        // hide, and the mean finds a slight shift across the whole picture.
        EXPECT_LE(difference.maximum, 12);
        EXPECT_LE(difference.mean, 3.0);
        for (std::size_t y = 0; y < decoded.height(); ++y)
            for (std::size_t x = 0; x < decoded.width(); ++x)
                ASSERT_EQ(decoded.pixel(x, y)[3], 255) << "at " << x << ", " << y;
    }
}

TEST(JPEGCodec, QualityChangesSizeAndFidelity)
{
    // A busy picture, where quality shows in both the size and the error.
    auto image = testimages::make(48, 32, [](std::size_t x, std::size_t y) {
        // The casts wrap at 256, which makes hard edges: in row 0 the first channel climbs to 222
        // at x = 6 and falls to 3 at x = 7 (259 - 256).
        return std::array<std::uint8_t, 4> { std::uint8_t(x * 37 + y * 11), std::uint8_t(x * x + 3 * y), std::uint8_t(y * y * 5 + x), 255 };
    });
    // The two settings differ in more than quantization: automatic subsampling also switches from
    // 4:2:0 to 4:4:4 at 100, which helps the fidelity of the colour.
    auto low = encoded(*image, { .quality = 10 });
    auto high = encoded(*image, { .quality = 100 });
    EXPECT_LT(low.size(), high.size());
    auto lowDecoded = decodeJPEG(low).value().image;
    auto highDecoded = decodeJPEG(high).value().image;
    EXPECT_LT(testimages::colourDifference(*image, *highDecoded).mean, testimages::colourDifference(*image, *lowDecoded).mean);
}

TEST(JPEGCodec, AlphaIsDroppedLeavingTheColourOverBlack)
{
    // Premultiplied (100, 50, 20) at alpha 128 is already the colour over black; transparent is black.
    auto image = testimages::make(16, 16, [](std::size_t x, std::size_t) {
        return x < 8 ? std::array<std::uint8_t, 4> { 100, 50, 20, 128 } : std::array<std::uint8_t, 4> { 0, 0, 0, 0 };
    });
    auto decoded = decodeJPEG(encoded(*image, { .quality = 95 })).value().image;
    // Both probes stay several pixels away from the edge at x = 8, where compression blurs the
    // halves together. Dividing by alpha first would give about 199 for the first channel (100 *
    // 255 / 128), far outside the tolerance of 4.
    const std::uint8_t* translucent = decoded->pixel(2, 8);
    EXPECT_NEAR(translucent[0], 100, 4);
    EXPECT_NEAR(translucent[1], 50, 4);
    EXPECT_NEAR(translucent[2], 20, 4);
    EXPECT_EQ(translucent[3], 255);
    const std::uint8_t* transparent = decoded->pixel(13, 8);
    // A sum of 6 leaves room for rounding and ringing of about 2 per channel; exact black cannot
    // be expected from a lossy file.
    EXPECT_LE(transparent[0] + transparent[1] + transparent[2], 6);
    EXPECT_EQ(transparent[3], 255);
}

TEST(JPEGCodec, CompressionQualityMapsOntoTheHundredStepScale)
{
    struct Case {
        double compression;
        int quality;
    };
    // The scale starts at 1, so 0.004, which is 0.4 steps, must come out as 1 and not 0. NaN needs
    // its own care: it fails every ordered comparison, so a plain clamp lets it through, and
    // converting it to int is undefined.
    const Case cases[] = {
        { 1.0, 100 }, { 0.9, 90 }, { 0.5, 50 }, { 0.004, 1 }, { 0.0, 1 }, { -3.0, 1 }, { 7.0, 100 }, { std::nan(""), 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.compression);
        EXPECT_EQ(jpegQualityFromCompression(c.compression), c.quality);
    }
    // The 0...1 entry point really encodes at that quality: same bytes as the integer form.
    auto image = testimages::gradient(9, 9);
    EXPECT_EQ(jpegRepresentation(*image, 0.3).value(), encodeJPEG(*image, { .quality = 30 }).value());
}

TEST(JPEGCodec, AutomaticSubsamplingIs420BelowFullQuality)
{
    // Only 100 switches to 4:4:4, with 99 still on the other side. An explicit choice such as s422
    // wins over the quality.
    EXPECT_EQ(resolvedSubsampling(ChromaSubsampling::automatic, 90), ChromaSubsampling::s420);
    EXPECT_EQ(resolvedSubsampling(ChromaSubsampling::automatic, 99), ChromaSubsampling::s420);
    EXPECT_EQ(resolvedSubsampling(ChromaSubsampling::automatic, 100), ChromaSubsampling::s444);
    EXPECT_EQ(resolvedSubsampling(ChromaSubsampling::s422, 100), ChromaSubsampling::s422);

    // Read back from the frame header: the luma component's sampling factors (2x2 for 4:2:0).
    auto image = testimages::gradient(32, 32);
    // From the marker, two bytes each for marker and length, one for precision, four for the size,
    // one for the component count and one for the first component's id put its sampling byte at
    // +11. The high nibble is horizontal and the low one vertical, so 0x22 is 2 x 2 and 0x11 is no
    // subsampling.
    auto lumaSampling = [&](int quality) {
        auto jpeg = encoded(*image, { .quality = quality });
        return jpeg[frameHeader(jpeg) + 11];
    };
    EXPECT_EQ(lumaSampling(90), 0x22);
    EXPECT_EQ(lumaSampling(100), 0x11);
}

TEST(JPEGCodec, DamagedInputIsAnError)
{
    auto jpeg = encoded(*testimages::gradient(40, 30));
    // Leaves room for the cut at 120 and the 40 bytes flipped from the middle on: with 401 bytes
    // the flipped range is 200 to 239.
    ASSERT_GT(jpeg.size(), 400u);
    struct Case {
        std::vector<std::uint8_t> bytes;
        ImageErrorCode code;
        const char* why;
    };
    std::vector<std::uint8_t> flippedScan = jpeg;
    for (std::size_t i = jpeg.size() / 2; i < jpeg.size() / 2 + 40; ++i)
        flippedScan[i] ^= 0xFF; // markers and garbage inside the entropy-coded data
    // libjpeg itself only warns when data ends early and supplies an end marker of its own. The
    // cut files must still be errors here, even when just the two bytes of EOI are gone.
    const Case cases[] = {
        { {}, ImageErrorCode::empty, "zero bytes" },
        { { 0xFF, 0xD8, 0xFF }, ImageErrorCode::malformed, "a signature and nothing else" },
        { std::vector<std::uint8_t>(jpeg.begin(), jpeg.begin() + 120), ImageErrorCode::malformed, "cut inside the headers" },
        { std::vector<std::uint8_t>(jpeg.begin(), jpeg.begin() + jpeg.size() / 2), ImageErrorCode::malformed, "cut inside the scan" },
        { std::vector<std::uint8_t>(jpeg.begin(), jpeg.end() - 2), ImageErrorCode::malformed, "only the end marker missing" },
        { flippedScan, ImageErrorCode::malformed, "corrupt scan data" },
        { { 'G', 'I', 'F', '8', '9', 'a', 0, 0 }, ImageErrorCode::malformed, "not a JPEG at all" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        auto result = decodeJPEG(c.bytes);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().code, c.code) << result.error().message;
        EXPECT_FALSE(result.error().message.empty());
        // libjpeg can leave its state mid-way after an error: the next good file must still decode.
        auto next = decodeJPEG(jpeg);
        EXPECT_TRUE(next.ok()) << next.error().message;
    }
}

TEST(JPEGCodec, HeadersAskingForTooManyPixelsAreRefused)
{
    auto jpeg = encoded(*testimages::gradient(16, 16));
    // A frame header claiming 65500 x 65500 (4.3 G pixels, the most libjpeg accepts); the data
    // behind it is for 16 x 16.
    auto huge = jpeg;
    // 65500 * 65500 is 4,290,250,000, just below 2^32, and at four bytes per pixel would need
    // about 17 GB. The refusal has to come from the header, before a buffer of that size is
    // requested.
    setFrameSize(huge, 65500, 65500);
    auto result = decodeJPEG(huge);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().code, ImageErrorCode::tooLarge) << result.error().message;

    // The limit is inclusive: exactly maxPixels decodes.
    EXPECT_TRUE(decodeJPEG(jpeg, { .maxPixels = 256 }).ok());
    // 16 x 16 is 256 pixels, so 255 is the first limit that refuses it.
    auto over = decodeJPEG(jpeg, { .maxPixels = 255 });
    ASSERT_FALSE(over.ok());
    EXPECT_EQ(over.error().code, ImageErrorCode::tooLarge);

    // A frame without a size is damaged, not empty.
    auto zero = jpeg;
    // The width is the side set to zero. A height of 0 has a meaning of its own in the JPEG
    // standard, where a later DNL marker can supply the line count.
    setFrameSize(zero, 0, 16);
    auto zeroResult = decodeJPEG(zero);
    ASSERT_FALSE(zeroResult.ok());
    EXPECT_EQ(zeroResult.error().code, ImageErrorCode::malformed);
}

TEST(JPEGCodec, ImagesWiderThanJPEGCanHoldAreRefused)
{
    // One column past the 65500 that libjpeg accepts. The image itself must be creatable, so that
    // the refusal is the encoder's, reported as invalidImage rather than the decoder's tooLarge.
    auto wide = CGImage::create(65501, 1, std::vector<std::uint8_t>(65501 * 4, 128));
    ASSERT_TRUE(wide);
    auto result = encodeJPEG(*wide);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().code, ImageErrorCode::invalidImage);
}

TEST(JPEGCodec, OrientationTagIsReportedOnlyWhenAskedAndBitsStayAsStored)
{
    // A 24 x 8 landscape picture, left half red, right half blue, tagged "Right" (6).
    auto image = testimages::make(24, 8, [](std::size_t x, std::size_t) {
        return x < 12 ? std::array<std::uint8_t, 4> { 220, 20, 20, 255 } : std::array<std::uint8_t, 4> { 20, 20, 220, 255 };
    });
    auto jpeg = encoded(*image, { .quality = 90, .orientation = CGImagePropertyOrientation::Right });
    EXPECT_EQ(readJPEGOrientation(jpeg), CGImagePropertyOrientation::Right);

    auto read = decodeJPEG(jpeg, { .orientationTag = OrientationTag::read });
    ASSERT_TRUE(read.ok()) << read.error().message;
    EXPECT_EQ(read.value().orientation, CGImagePropertyOrientation::Right);
    // Applying the tag would turn 24 x 8 into 8 x 24, so the size alone already shows a rotation;
    // the colours below also catch a mirror image.
    const CGImage& bits = *read.value().image;
    ASSERT_EQ(bits.width(), 24u);
    ASSERT_EQ(bits.height(), 8u);
    EXPECT_GT(bits.pixel(2, 4)[0], 180);   // still red on the left: not rotated
    EXPECT_GT(bits.pixel(21, 4)[2], 180);  // still blue on the right

    // With default options the tag in the file goes unreported, and Up here does not mean that the
    // file lacks one.
    auto ignored = decodeJPEG(jpeg);
    ASSERT_TRUE(ignored.ok());
    EXPECT_EQ(ignored.value().orientation, CGImagePropertyOrientation::Up);

    // Without a tag the file has no EXIF segment, and "asked" reads as Up.
    auto untagged = encoded(*image);
    EXPECT_EQ(readJPEGOrientation(untagged), std::nullopt);
    EXPECT_EQ(decodeJPEG(untagged, { .orientationTag = OrientationTag::read }).value().orientation, CGImagePropertyOrientation::Up);
}

TEST(JPEGCodec, EveryThreadCanEncodeAndDecodeAtOnce)
{
    auto image = testimages::gradient(96, 64);
    auto reference = encoded(*image);
    std::vector<std::thread> threads;
    // Each thread writes only its own element, so no lock is needed. The elements are int because
    // neighbouring vector<bool> entries share storage, and the vector must not be resized while
    // threads run.
    std::vector<int> matches(6, 0);
    for (std::size_t t = 0; t < matches.size(); ++t)
        threads.emplace_back([&, t] {
            // Results are counted here and asserted on the main thread after the joins. encodeJPEG
            // is called directly since the helper contains an EXPECT; equal bytes also show that
            // no encoder state leaks between threads.
            for (int round = 0; round < 20; ++round) {
                auto jpeg = encodeJPEG(*image);
                auto decoded = jpeg.ok() ? decodeJPEG(jpeg.value()) : ImageResult<DecodedImage>(jpeg.error());
                if (jpeg.ok() && jpeg.value() == reference && decoded.ok() && decoded.value().image->width() == 96)
                    ++matches[t];
            }
        });
    // Joining comes first: it makes the counts visible to this thread, and the threads hold
    // references to locals of this test.
    for (auto& thread : threads)
        thread.join();
    for (int count : matches)
        EXPECT_EQ(count, 20);
}
