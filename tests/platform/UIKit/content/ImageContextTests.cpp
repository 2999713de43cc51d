/*
 * Draws into off-screen image contexts and reads pixels back to verify scale, origin, opacity and
 * clipping to the filled area. Contexts form a stack: drawing calls go to the one on top, the
 * image has to be taken while its context is still current, and a matching end call restores the
 * one below. The renderer tests cover the same ground through a callback that runs between begin
 * and end on its own. Scale 0 stands for the screen's scale, which is 3 under the fixture.
 */
#include "ContentFixture.h"

#include <UIKit/UIGraphics.h>
#include <UIKit/UIGraphicsImageRenderer.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIViewRendering.h>

using namespace ContentTesting;

// Adds nothing to the fixture; it gives these tests their own suite name while keeping its screen
// and root controller.
struct ImageContextTests : UIKitTesting::UIKitFixture { };

TEST_F(ImageContextTests, ImageContextIsInPointsWithTheOriginTopLeft)
{
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(10, 5), false, 2);
    auto context = UIGraphicsGetCurrentContext();
    ASSERT_TRUE(context);
    // Points times scale: 10 × 2 = 20 across and 5 × 2 = 10 down.
    EXPECT_EQ(CGBitmapContextGetWidth(context), 20u);
    EXPECT_EQ(CGBitmapContextGetHeight(context), 10u);
    // The fill colour belongs to the current context, so it has to be set after the context
    // begins.
    UIColorSetFill(UIColor::redColor());
    UIRectFill(CGRectMake(0, 0, 5, 2)); // the top-left quarter-ish, in points
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->scale(), 2);
    EXPECT_EQ(image->size(), CGSizeMake(10, 5));
    const CGImage& bits = *image->CGImage();
    // With the origin at the bottom left the first row of pixels would be empty, as the fill
    // covers just the top 2 of 5 points.
    EXPECT_TRUE(near(pixelAt(bits, 0, 0), { 255, 0, 0, 255 }));
    EXPECT_TRUE(near(pixelAt(bits, 9, 3), { 255, 0, 0, 255 })) << "5 × 2 points are 10 × 4 pixels";
    // The fill covers columns 0 to 9 and rows 0 to 3. Pixel (9, 3) is its last corner, while (10,
    // 0) and (0, 4) are the first ones outside.
    EXPECT_TRUE(near(pixelAt(bits, 10, 0), { 0, 0, 0, 0 }));
    EXPECT_TRUE(near(pixelAt(bits, 0, 4), { 0, 0, 0, 0 })) << "transparent where nothing was drawn";
}

TEST_F(ImageContextTests, ScaleZeroIsTheScreensAndPlainBeginIsScaleOne)
{
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(4, 4), true, 0);
    auto screen = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->scale(), 3);
    EXPECT_EQ(screen->CGImage()->width(), 12u);
    // Nothing was drawn, so full alpha can come only from the opaque flag.
    EXPECT_EQ(pixelAt(*screen->CGImage(), 0, 0).a, 255) << "an opaque context";

    // The short form doesn't follow the screen: 4 points stay 4 pixels.
    UIGraphicsBeginImageContext(CGSizeMake(4, 4));
    auto one = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    ASSERT_TRUE(one);
    EXPECT_EQ(one->scale(), 1);
    EXPECT_EQ(one->CGImage()->width(), 4u);
}

TEST_F(ImageContextTests, ContextsStackAndEmptySizesGiveNoImage)
{
    UIGraphicsBeginImageContext(CGSizeMake(2, 2));
    auto outer = UIGraphicsGetCurrentContext();
    // An empty size still pushes an entry, so that its end call doesn't pop the outer context by
    // mistake.
    UIGraphicsBeginImageContext(CGSizeMake(0, 10));
    // Null rather than outer: drawing meant for the empty context must not land in the one below.
    EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr);
    EXPECT_EQ(UIGraphicsGetImageFromCurrentImageContext(), nullptr);
    UIRectFill(CGRectMake(0, 0, 1, 1)); // nothing to draw into: nothing happens
    UIGraphicsEndImageContext();
    // The same context comes back, not a new one of equal size.
    EXPECT_EQ(UIGraphicsGetCurrentContext(), outer);
    UIGraphicsEndImageContext();
    EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr);
    UIGraphicsEndImageContext(); // unbalanced: ignored
    EXPECT_EQ(UIGraphicsGetImageFromCurrentImageContext(), nullptr);
}

TEST_F(ImageContextTests, RectFillWithAClearColourErases)
{
    UIGraphicsBeginImageContext(CGSizeMake(4, 4));
    UIColorSetFill(UIColor::blueColor());
    UIRectFill(CGRectMake(0, 0, 4, 4));
    // The clear colour replaces what is there. Ordinary blending with zero alpha would leave the
    // left half blue.
    UIColorSet(UIColor::clearColor());
    UIRectFill(CGRectMake(0, 0, 2, 4));
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    EXPECT_TRUE(near(pixelAt(*image->CGImage(), 0, 0), { 0, 0, 0, 0 }));
    EXPECT_TRUE(near(pixelAt(*image->CGImage(), 3, 0), { 0, 0, 255, 255 }));
}

TEST_F(ImageContextTests, RendererUsesItsFormatAndBounds)
{
    auto renderer = make<UIGraphicsImageRenderer>(CGRectMake(10, 20, 30, 10));
    EXPECT_EQ(renderer->format()->scale(), 3) << "the screen's scale by default";
    EXPECT_FALSE(renderer->format()->opaque());
    auto image = renderer->imageWithActions([](UIGraphicsImageRendererContext& context) {
        // The renderer makes its context current for the length of the callback, so the UIKit
        // drawing functions work there as well.
        EXPECT_EQ(UIGraphicsGetCurrentContext(), context.CGContext());
        CGContextSetFillColorWithColor(context.CGContext(), UIColor::greenColor().CGColor());
        context.fillRect(CGRectMake(10, 20, 5, 5)); // the bounds' origin is the image's top-left
    });
    EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), CGSizeMake(30, 10));
    // 30 points × 3 = 90 pixels.
    EXPECT_EQ(image->CGImage()->width(), 90u);
    EXPECT_TRUE(near(pixelAt(*image->CGImage(), 1, 1), { 0, 255, 0, 255 }));
    // The 5-point fill ends at pixel 15, so column 16 is just beyond it.
    EXPECT_TRUE(near(pixelAt(*image->CGImage(), 16, 1), { 0, 0, 0, 0 }));

    auto format = UIGraphicsImageRendererFormat::defaultFormat();
    format->setScale(1);
    format->setOpaque(true);
    // Without actions the renderer still gives an image, here blank but opaque.
    auto flat = make<UIGraphicsImageRenderer>(CGSizeMake(8, 8), format)->imageWithActions(nullptr);
    ASSERT_TRUE(flat);
    EXPECT_EQ(flat->CGImage()->width(), 8u);
    EXPECT_EQ(pixelAt(*flat->CGImage(), 0, 0).a, 255);

    bool ran = false;
    // An empty size gives no image, and the callback is not run because there would be no context
    // for it.
    EXPECT_EQ(make<UIGraphicsImageRenderer>(CGSizeMake(0, 8))->imageWithActions([&](auto&) { ran = true; }), nullptr);
    EXPECT_FALSE(ran);
    EXPECT_TRUE(make<UIGraphicsImageRenderer>(CGSizeMake(2, 2))->PNGDataWithActions(nullptr));
}

TEST_F(ImageContextTests, DrawViewHierarchyDrawsTheViewsAndTheirSubviews)
{
    auto view = make<UIView>(CGRectMake(50, 50, 20, 10));
    view->setBackgroundColor(UIColor::redColor());
    auto child = make<UIView>(CGRectMake(10, 0, 10, 10));
    child->setBackgroundColor(UIColor::blueColor());
    view->addSubview(child);
    root->view()->addSubview(view);

    // The view sits at (50, 50) in its superview but is drawn by its bounds, so the context starts
    // at (0, 0) and needs just the bounds' size.
    UIGraphicsBeginImageContextWithOptions(view->bounds().size, view->isOpaque(), 0);
    EXPECT_TRUE(UIViewDrawHierarchyInRect(*view, view->bounds(), true));
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->CGImage()->width(), 60u);
    // At scale 3 the child begins at pixel 10 × 3 = 30, so column 5 shows the parent's red and
    // column 45 the child's blue.
    EXPECT_TRUE(near(pixelAt(*image->CGImage(), 5, 15), { 255, 0, 0, 255 }));
    EXPECT_TRUE(near(pixelAt(*image->CGImage(), 45, 15), { 0, 0, 255, 255 }));

    // Into a rect half the size: scaled down.
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(10, 5), false, 1);
    EXPECT_TRUE(UIViewDrawHierarchyInRect(*view, CGRectMake(0, 0, 10, 5), false));
    auto small = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    // Halved, the child begins at 5 pixels, which lies between the two sampled columns.
    EXPECT_TRUE(near(pixelAt(*small->CGImage(), 2, 2), { 255, 0, 0, 255 }));
    EXPECT_TRUE(near(pixelAt(*small->CGImage(), 7, 2), { 0, 0, 255, 255 }));

    // Nothing to draw: no fault.
    auto empty = make<UIView>();
    EXPECT_EQ(UIViewSnapshotImage(*empty), nullptr);
    // A valid context is open here, so the false result below comes from the empty view. The last
    // check is the reverse: a drawable view with no context.
    UIGraphicsBeginImageContext(CGSizeMake(4, 4));
    EXPECT_FALSE(UIViewDrawHierarchyInRect(*empty, CGRectMake(0, 0, 4, 4), true));
    UIGraphicsEndImageContext();
    EXPECT_FALSE(UIViewDrawHierarchyInRect(*view, view->bounds(), true)) << "no current context";
}
