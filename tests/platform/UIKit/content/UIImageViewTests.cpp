/*
 * Checks an image view from two sides: the pixels it draws and the properties it hands to its
 * layer. The tint test snapshots the view and passes the bitmap to inkOf, which reduces it to two
 * counts that must agree. The other two build bitmaps from raw bytes, so the expected sizes can be
 * worked out by hand and the layer's contents compared with the bitmap that went in.
 */
#include "ContentFixture.h"

#include <UIKit/UIImageView.h>
#include <UIKit/UIViewRendering.h>

using namespace ContentTesting;

struct UIImageViewTests : UIKitTesting::UIKitFixture { };

namespace {

// Counts opaque-ish pixels and how many of them are (close to) the colour.
struct Ink {
    int inked = 0;
    int matching = 0;
};

Ink inkOf(const CGImage& image, Pixel colour)
{
    Ink ink;
    for (std::size_t y = 0; y < image.height(); ++y) {
        for (std::size_t x = 0; x < image.width(); ++x) {
            Pixel p = pixelAt(image, x, y);
            // Faint edge pixels are left out, so a caller can require matching to equal inked
            // exactly.
            if (p.a < 250)
                continue;
            ++ink.inked;
            if (near(p, colour, 10))
                ++ink.matching;
        }
    }
    return ink;
}

} // namespace

TEST_F(UIImageViewTests, TemplateImagesAreFilledWithTheTintColour)
{
    auto symbol = UIImage::systemImageNamed("checkmark.circle.fill");
    ASSERT_TRUE(symbol);
    auto view = make<UIImageView>(symbol->imageWithRenderingMode(UIImageRenderingMode::alwaysTemplate));
    root->view()->addSubview(view);
    view->setTintColor(UIColor::redColor());
    auto shot = UIViewSnapshotImage(*view, 1);
    ASSERT_TRUE(shot);
    Ink ink = inkOf(*shot->CGImage(), { 255, 0, 0, 255 });
    // A blank snapshot would pass the next check as 0 == 0, so some ink is required first.
    EXPECT_GT(ink.inked, 50);
    EXPECT_EQ(ink.matching, ink.inked) << "every solid pixel is the tint";

    // The tint is inherited and followed when it changes.
    view->setTintColor(std::nullopt);
    root->view()->setTintColor(UIColor::blueColor());
    shot = UIViewSnapshotImage(*view, 1);
    ink = inkOf(*shot->CGImage(), { 0, 0, 255, 255 });
    EXPECT_GT(ink.inked, 50);
    EXPECT_EQ(ink.matching, ink.inked);

    // The inherited tint is still blue here, so black ink shows that this mode ignores it.
    view->setImage(symbol->imageWithRenderingMode(UIImageRenderingMode::alwaysOriginal));
    shot = UIViewSnapshotImage(*view, 1);
    ink = inkOf(*shot->CGImage(), { 0, 0, 0, 255 });
    EXPECT_GT(ink.inked, 50);
    EXPECT_EQ(ink.matching, ink.inked) << "an original symbol keeps its black";
}

TEST_F(UIImageViewTests, InitWithImageSizesToTheImageAndContentModeSetsTheGravity)
{
    // Four bytes a pixel, so 60 × 30 needs 7200 bytes.
    auto bits = CGImage::create(60, 30, std::vector<std::uint8_t>(60 * 30 * 4, 255));
    auto image = UIImage::imageWithCGImage(bits, 3, UIImageOrientation::right);
    auto view = make<UIImageView>(image);
    // At scale 3 the 60 × 30 pixels are 20 × 10 points, and the right orientation swaps the sides
    // to 10 × 20.
    EXPECT_EQ(view->frame().size, CGSizeMake(10, 20));
    EXPECT_EQ(view->intrinsicContentSize(), CGSizeMake(10, 20));
    EXPECT_EQ(view->layer()->contents(), bits);
    EXPECT_EQ(view->layer()->contentsScale(), 3);
    EXPECT_EQ(view->layer()->contentsOrientation(), CALayerContentsOrientation::right);
    EXPECT_FALSE(view->isUserInteractionEnabled());

    struct Case {
        UIViewContentMode mode;
        CALayerContentsGravity gravity;
    };
    const Case cases[] = {
        { UIViewContentMode::scaleToFill, CALayerContentsGravity::resize },
        { UIViewContentMode::scaleAspectFit, CALayerContentsGravity::resizeAspect },
        { UIViewContentMode::scaleAspectFill, CALayerContentsGravity::resizeAspectFill },
        { UIViewContentMode::center, CALayerContentsGravity::center },
        { UIViewContentMode::bottomRight, CALayerContentsGravity::bottomRight },
    };
    for (const auto& c : cases) {
        view->setContentMode(c.mode);
        EXPECT_EQ(view->layer()->contentsGravity(), c.gravity) << static_cast<long>(c.mode);
    }

    // Without an image the view reports no intrinsic metric, which is different from a size of
    // zero.
    view->setImage(nullptr);
    EXPECT_EQ(view->layer()->contents(), nullptr);
    EXPECT_EQ(view->intrinsicContentSize(), CGSizeMake(UIViewNoIntrinsicMetric, UIViewNoIntrinsicMetric));
}

TEST_F(UIImageViewTests, HighlightedImageShowsWhileHighlighted)
{
    // The two images differ in size, 2 × 2 and 4 × 4, so the intrinsic size also tells which one
    // is in use.
    auto normal = UIImage::imageWithCGImage(CGImage::create(2, 2, std::vector<std::uint8_t>(16, 255)));
    auto lit = UIImage::imageWithCGImage(CGImage::create(4, 4, std::vector<std::uint8_t>(64, 255)));
    auto view = make<UIImageView>(normal, lit);
    EXPECT_EQ(view->layer()->contents(), normal->CGImage());
    view->setHighlighted(true);
    EXPECT_EQ(view->layer()->contents(), lit->CGImage());
    EXPECT_EQ(view->intrinsicContentSize(), CGSizeMake(4, 4));
    view->setHighlighted(false);
    EXPECT_EQ(view->layer()->contents(), normal->CGImage());
}
