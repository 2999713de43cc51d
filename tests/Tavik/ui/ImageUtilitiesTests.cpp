// Image re-tagging and the proportional size: the bits are shared, only tag and scale change.
#include <Tavik/ui/ImageUtilities.h>

#include <gtest/gtest.h>

namespace {

// Builds plain white bitmaps of chosen size and scale and checks the arithmetic and tagging done
// on them. Sizes are compared in points, which are pixels divided by scale, while bitmap identity
// is compared by pointer to show that no pixels were copied. A null image is passed to each helper
// as well.
Ref<UIImage> bitmapImage(std::size_t width, std::size_t height, double scale = 1)
{
    return UIImage::imageWithCGImage(CGImage::create(width, height, std::vector<std::uint8_t>(width * height * 4, 255)), scale);
}

TEST(SutibleSize, ScalesToTheHeightLimitFirstThenTheWidthLimit)
{
    auto image = bitmapImage(200, 100);
    // The image is twice as wide as high. A height of 50 gives a width of 50 * 200 / 100 = 100,
    // and a width of 50 gives a height of 25. With both limits set the result is 100 wide, so the
    // width limit is not applied on top of the height.
    struct Row {
        const char* what;
        std::optional<double> height, width;
        std::optional<CGSize> expected;
    } rows[] = {
        { "height", 50, std::nullopt, CGSizeMake(100, 50) },
        { "width", std::nullopt, 50, CGSizeMake(50, 25) },
        { "both: the height wins", 50, 50, CGSizeMake(100, 50) },
        { "no limit", std::nullopt, std::nullopt, std::nullopt },
        { "larger than the image", 400, std::nullopt, CGSizeMake(800, 400) },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(sutibleSize(image, row.height, row.width), row.expected);
    }
    EXPECT_EQ(sutibleSize(nullptr, 50, 50), std::nullopt);
}

TEST(RotateImage, LandscapeIsRetaggedRightOthersComeBackThemselves)
{
    auto landscape = bitmapImage(300, 200);
    auto turned = rotateImageIfNeeded(landscape);
    // If the same object came back, the checks below would be examining the input.
    ASSERT_NE(turned, landscape);
    EXPECT_EQ(turned->imageOrientation(), UIImageOrientation::right);
    EXPECT_EQ(turned->size(), CGSizeMake(200, 300));
    EXPECT_EQ(turned->CGImage(), landscape->CGImage()) << "the same bitmap";

    // Portrait and square images must return the same object, so equal sides do not count as
    // landscape.
    for (auto image : { bitmapImage(200, 300), bitmapImage(200, 200) })
        EXPECT_EQ(rotateImageIfNeeded(image), image);
    EXPECT_EQ(rotateImageIfNeeded(nullptr), nullptr);
}

TEST(RotateImage, NewTagAtScaleOneOverTheSameBits)
{
    // 300 by 150 pixels at scale 3 measure 100 by 50 points.
    auto image = bitmapImage(300, 150, 3);
    ASSERT_EQ(image->size(), CGSizeMake(100, 50));
    auto up = rotateImage(image, UIImageOrientation::up);
    EXPECT_EQ(up->scale(), 1);
    EXPECT_EQ(up->size(), CGSizeMake(300, 150)) << "points triple at scale 1";
    EXPECT_EQ(up->CGImage(), image->CGImage());

    auto left = rotateImage(image, UIImageOrientation::left);
    EXPECT_EQ(left->imageOrientation(), UIImageOrientation::left);
    EXPECT_EQ(left->size(), CGSizeMake(150, 300));
    EXPECT_EQ(rotateImage(nullptr, UIImageOrientation::up), nullptr);
}

} // namespace
