/*
 * Verifies how images relate stored pixels to what is shown: size in points, upright drawing,
 * loading and encoding, symbols and tinting. Scale, orientation and rendering mode are properties
 * laid over shared bits, so changing them must leave the pixels alone, and drawing is where they
 * take effect. Test pictures are half red and half blue, which makes a turn or a mirror visible
 * from two samples. Drawing tests render into an image context and read the result back through
 * the fixture's pixel helpers.
 */
#include "ContentFixture.h"

#include <Foundation/NSData.h>
#include <Foundation/NSFileManager.h>
#include <UIKit/UIGraphics.h>
#include <UIKit/UIImage.h>

using namespace ContentTesting;

namespace {

// Width × height pixels, the left half red and the right half blue, opaque.
CGImageRef halves(std::size_t width, std::size_t height)
{
    // Starts as zeros, so the green channel needs no write below.
    std::vector<std::uint8_t> rgba(width * height * 4);
    for (std::size_t y = 0; y < height; ++y) {
        for (std::size_t x = 0; x < width; ++x) {
            // Rows follow one another with four bytes a pixel. In a picture 2 wide, pixel (1, 1)
            // is number 1 × 2 + 1 = 3 and starts at byte 12.
            std::uint8_t* p = rgba.data() + (y * width + x) * 4;
            // Integer division gives the middle column of an odd width to the blue half: 3 / 2 =
            // 1, so just column 0 is red.
            bool left = x < width / 2;
            p[0] = left ? 255 : 0;
            p[2] = left ? 0 : 255;
            p[3] = 255;
        }
    }
    return CGImage::create(width, height, std::move(rgba));
}

constexpr Pixel red { 255, 0, 0, 255 };
constexpr Pixel blue { 0, 0, 255, 255 };

} // namespace

// Supplies the screen, whose scale the symbol test relies on.
struct UIImageTests : UIKitTesting::UIKitFixture { };

TEST_F(UIImageTests, SizeInPointsAccountsForScaleAndOrientation)
{
    struct Case {
        double scale;
        UIImageOrientation orientation;
        CGSize expected;
    };
    // The 40 × 20 pixels are divided by the scale, then swapped for quarter turns. Scale 4 with
    // leftMirrored gives 10 × 5 and so 5 × 10.
    const Case cases[] = {
        { 1, UIImageOrientation::up, { 40, 20 } },
        { 2, UIImageOrientation::up, { 20, 10 } },
        { 1, UIImageOrientation::down, { 40, 20 } },          // a half turn keeps the shape
        { 1, UIImageOrientation::right, { 20, 40 } },         // quarter turns swap the sides
        { 2, UIImageOrientation::left, { 10, 20 } },
        { 4, UIImageOrientation::leftMirrored, { 5, 10 } },
        { 1, UIImageOrientation::upMirrored, { 40, 20 } },
        { 0, UIImageOrientation::up, { 40, 20 } },            // a bad scale reads as 1
    };
    auto bits = halves(40, 20);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << " orientation " << static_cast<long>(c.orientation));
        auto image = UIImage::imageWithCGImage(bits, c.scale, c.orientation);
        EXPECT_EQ(image->size(), c.expected);
        // Identity, not equality: a scale or an orientation must not cost a copy of the pixels.
        EXPECT_EQ(image->CGImage(), bits) << "the bits are shared, never turned";
    }
    EXPECT_EQ(UIImage::imageWithCGImage(nullptr), nullptr);
}

TEST_F(UIImageTests, DrawInRectShowsTheImageUprightByItsOrientation)
{
    struct Case {
        UIImageOrientation orientation;
        CGSize drawn;               // points, as the image is shown
        CGPoint redAt, blueAt;      // points inside the drawing
    };
    // Each case gives the centre of the red and of the blue pixel as shown. For left the turn is
    // counterclockwise, which puts the stored left half at the bottom, so red is at y = 1.5.
    const Case cases[] = {
        { UIImageOrientation::up, { 2, 1 }, { 0.5, 0.5 }, { 1.5, 0.5 } },
        { UIImageOrientation::down, { 2, 1 }, { 1.5, 0.5 }, { 0.5, 0.5 } },
        { UIImageOrientation::upMirrored, { 2, 1 }, { 1.5, 0.5 }, { 0.5, 0.5 } },
        { UIImageOrientation::right, { 1, 2 }, { 0.5, 0.5 }, { 0.5, 1.5 } }, // turned clockwise: the left half on top
        { UIImageOrientation::left, { 1, 2 }, { 0.5, 1.5 }, { 0.5, 0.5 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<long>(c.orientation));
        auto image = UIImage::imageWithCGImage(halves(2, 1), 1, c.orientation);
        ASSERT_EQ(image->size(), c.drawn);
        // At scale 10 each source pixel covers a 10 × 10 block.
        UIGraphicsBeginImageContextWithOptions(c.drawn, false, 10);
        image->drawInRect(CGRect { CGPointZero, c.drawn });
        auto result = UIGraphicsGetImageFromCurrentImageContext();
        UIGraphicsEndImageContext();
        ASSERT_TRUE(result);
        const CGImage& bits = *result->CGImage();
        // Point 0.5 becomes pixel 5, the middle of a block. Enlarging two pixels may blend their
        // colours near the border, hence the centre samples and the wider tolerance of 20.
        EXPECT_TRUE(near(pixelAt(bits, c.redAt.x * 10, c.redAt.y * 10), red, 20)) << pixelAt(bits, c.redAt.x * 10, c.redAt.y * 10);
        EXPECT_TRUE(near(pixelAt(bits, c.blueAt.x * 10, c.blueAt.y * 10), blue, 20)) << pixelAt(bits, c.blueAt.x * 10, c.blueAt.y * 10);
    }
}

TEST_F(UIImageTests, FilesThatAreMissingOrNotImagesGiveNoImage)
{
    // Redirects device paths such as /var/mobile to a temporary folder, so it has to come before
    // the first file call and live until the last.
    TemporaryDevice device;
    // The device root starts empty, and the writes below need this folder.
    ASSERT_TRUE(NSFileManager::defaultManager()->createDirectoryAtPath("/var/mobile", true, nullptr, nullptr));
    auto png = UIImagePNGRepresentation(UIImage::imageWithCGImage(halves(6, 4)));
    ASSERT_TRUE(png);
    ASSERT_TRUE(png->writeToFile("/var/mobile/picture.png", true));
    // The same bytes under a second name, so a difference in scale can come only from the @2x
    // suffix.
    ASSERT_TRUE(png->writeToFile("/var/mobile/picture@2x.png", true));
    // The .png name is deliberate: the content has to decide, not the extension.
    ASSERT_TRUE(NSData::dataWithString("not an image")->writeToFile("/var/mobile/notes.png", true));
    ASSERT_TRUE(NSData::dataWithString("")->writeToFile("/var/mobile/empty.png", true));

    EXPECT_EQ(UIImage::imageWithContentsOfFile("/var/mobile/missing.png"), nullptr);
    EXPECT_EQ(UIImage::imageWithContentsOfFile("/var/mobile/notes.png"), nullptr);
    EXPECT_EQ(UIImage::imageWithContentsOfFile("/var/mobile/empty.png"), nullptr);
    EXPECT_EQ(UIImage::imageWithContentsOfFile("/var/mobile"), nullptr) << "a folder";

    auto image = UIImage::initWithContentsOfFile("/var/mobile/picture.png");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), CGSizeMake(6, 4));
    EXPECT_TRUE(near(pixelAt(*image->CGImage(), 0, 0), red));
    auto retina = UIImage::imageWithContentsOfFile("/var/mobile/picture@2x.png");
    ASSERT_TRUE(retina);
    EXPECT_EQ(retina->scale(), 2);
    // 6 × 4 pixels at scale 2 are 3 × 2 points.
    EXPECT_EQ(retina->size(), CGSizeMake(3, 2));
}

TEST_F(UIImageTests, JPEGRepresentationCarriesTheOrientationTag)
{
    auto image = UIImage::imageWithCGImage(halves(16, 8), 1, UIImageOrientation::right);
    auto jpeg = UIImageJPEGRepresentation(image, 0.9);
    ASSERT_TRUE(jpeg);
    auto back = UIImage::imageWithData(jpeg, 1);
    ASSERT_TRUE(back);
    // The compression is lossy, so the test compares the tag and the dimensions instead of the
    // colours.
    EXPECT_EQ(back->imageOrientation(), UIImageOrientation::right);
    EXPECT_EQ(back->CGImage()->width(), 16u) << "the stored bits are not turned";
    // The stored 16 × 8 bits are shown on their side because the tag was read back.
    EXPECT_EQ(back->size(), CGSizeMake(8, 16));
    EXPECT_EQ(UIImage::imageWithData(nullptr), nullptr);
    EXPECT_EQ(UIImage::imageWithData(NSData::dataWithString("jpeg?")), nullptr);
}

TEST_F(UIImageTests, SystemSymbolsKnownAndUnknown)
{
    auto camera = UIImage::systemImageNamed("camera.fill");
    ASSERT_TRUE(camera);
    EXPECT_EQ(camera->symbolName(), "camera.fill");
    EXPECT_EQ(camera->scale(), 3) << "the screen's scale";
    EXPECT_EQ(camera->renderingMode(), UIImageRenderingMode::automatic);
    // Automatic mode resolves by kind of image: a symbol draws as a template, while the photo
    // further down does not. An explicit mode overrides either.
    EXPECT_TRUE(camera->drawsAsTemplate()) << "symbols are templates unless asked otherwise";
    EXPECT_FALSE(camera->imageWithRenderingMode(UIImageRenderingMode::alwaysOriginal)->drawsAsTemplate());
    EXPECT_EQ(UIImage::systemImageNamed("no.such.symbol"), nullptr);
    EXPECT_EQ(UIImage::systemImageNamed(""), nullptr);

    auto big = UIImage::systemImageNamed("xmark", UIImageSymbolConfiguration::configurationWithPointSize(40, UIImageSymbolWeight::bold));
    ASSERT_TRUE(big);
    EXPECT_EQ(big->size(), CGSizeMake(48, 48)) << "1.2 × the point size";

    auto photo = UIImage::imageWithCGImage(halves(4, 4));
    EXPECT_FALSE(photo->drawsAsTemplate());
    // Returns another image over the same bits, which leaves the photo's own mode as it was.
    auto templated = photo->imageWithRenderingMode(UIImageRenderingMode::alwaysTemplate);
    EXPECT_TRUE(templated->drawsAsTemplate());
    EXPECT_EQ(templated->CGImage(), photo->CGImage());
    EXPECT_EQ(photo->renderingMode(), UIImageRenderingMode::automatic) << "the original is unchanged";
}

TEST_F(UIImageTests, TintColorReplacesTheColoursWhenDrawn)
{
    // The source has a red and a blue half, and both must come out the same green.
    auto tinted = UIImage::imageWithCGImage(halves(4, 2))->imageWithTintColor(UIColor::greenColor());
    UIGraphicsBeginImageContext(CGSizeMake(4, 2));
    tinted->drawAtPoint(CGPointZero);
    auto result = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    ASSERT_TRUE(result);
    // One sample from each half: column 0 was red and column 3 was blue. Both stay opaque, as the
    // source was.
    EXPECT_TRUE(near(pixelAt(*result->CGImage(), 0, 0), { 0, 255, 0, 255 }));
    EXPECT_TRUE(near(pixelAt(*result->CGImage(), 3, 1), { 0, 255, 0, 255 }));
}
