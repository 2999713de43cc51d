// Turning pixels by a display transform: every pixel lands where the transform maps its centre.
#include <AVFoundation/media/MediaTransform.h>

#include <gtest/gtest.h>

namespace {

TEST(MediaTransformTest, DisplayMatrixRoundTrips)
{
    // A quarter turn with an offset. The half in 1920.5 has an exact fixed-point form, so the
    // round trip can be compared for equality.
    const MediaTransform t { 0, -1, 1, 0, 1080, 1920.5 };
    const DisplayMatrix m = displayMatrixFromTransform(t);
    EXPECT_EQ(m[2], 0);
    // The last entry has 30 fraction bits, so this is 1.0.
    EXPECT_EQ(m[8], 1 << 30);
    EXPECT_EQ(transformFromDisplayMatrix(m), t);
}

TEST(MediaTransformTest, ApplyMovesEveryPixelWhereTheTransformSays)
{
    // A 3 x 2 image with a distinct value per pixel, checked against the transform's own mapping
    // of each pixel centre, for all eight orientations.
    const int w = 3, h = 2;
    std::vector<std::uint8_t> pixels(w * h * 4);
    // The red value names the pixel: (2, 1) is number 5 and holds 15.
    for (int i = 0; i < w * h; ++i)
        pixels[i * 4] = static_cast<std::uint8_t>(10 + i), pixels[i * 4 + 3] = 255;
    const CGImageRef image = CGImage::create(w, h, pixels);

    for (int rotation : { 0, 90, 180, 270 }) {
        for (bool mirrored : { false, true }) {
            SCOPED_TRACE(testing::Message() << rotation << (mirrored ? " mirrored" : ""));
            const MediaTransform t = *transformForOrientation({ rotation, mirrored }, w, h);
            const CGImageRef out = applyTransform(image, t);
            ASSERT_TRUE(out);
            const PixelSize size = transformedSize(t, w, h);
            ASSERT_EQ(out->width(), static_cast<std::size_t>(size.width));
            ASSERT_EQ(out->height(), static_cast<std::size_t>(size.height));
            // A turn by 90 or 270 swaps the sides, so 3 x 2 becomes 2 x 3.
            EXPECT_EQ(size.width, rotation % 180 ? h : w);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    // Centres stay inside the image. In a flip across width 3, the corner 0 would
                    // map to 3, outside, while the centre 0.5 maps to 2.5 and is cut to column 2.
                    const double cx = x + 0.5, cy = y + 0.5;
                    const int dx = static_cast<int>(t.a * cx + t.c * cy + t.tx);
                    const int dy = static_cast<int>(t.b * cx + t.d * cy + t.ty);
                    EXPECT_EQ(out->pixel(dx, dy)[0], 10 + y * w + x) << "source (" << x << ", " << y << ")";
                }
        }
    }
}

TEST(MediaTransformTest, RefusesWhatIsNotAQuarterTurnOrFlip)
{
    const CGImageRef image = CGImage::create(2, 2, std::vector<std::uint8_t>(16, 255));
    EXPECT_EQ(applyTransform(image, MediaTransform::identity()), image) << "identity shares the pixels";
    // Roughly a turn by 45 degrees, then a matrix that collapses the picture to a point.
    EXPECT_FALSE(applyTransform(image, { 0.7, 0.7, -0.7, 0.7, 0, 0 }));
    EXPECT_FALSE(applyTransform(image, { 0, 0, 0, 0, 0, 0 }));
    EXPECT_FALSE(transformForOrientation({ 45, false }, 2, 2));
    // Angles are not wrapped round: 360 is refused, although 0 is accepted.
    EXPECT_FALSE(transformForOrientation({ 360, false }, 2, 2));
}

} // namespace
