// Views turned into pictures: what renderedImage and toImageView draw, where the image view
// lands, the empty view, and toImageView sent by selector.
#include <Tavik/ui/ViewSnapshot.h>

#include <platform/UIKit/UIKitFixture.h>

#include <UIKit/UILabel.h>
#include <UIKit/UIScreen.h>

using namespace UIKitTesting;

namespace {

// Draws small views with known colours into images and reads single pixels back to see what was
// painted where. Painted supplies a view with a child, so a correct picture needs the subview as
// well as the background. The same picture is then checked inside an image view, whose frame must
// match the source, and finally through a selector call. Pixel gives the comparisons equality and
// readable failure output.
struct Pixel {
    int r, g, b, a;
    friend bool operator==(const Pixel&, const Pixel&) = default;
};
std::ostream& operator<<(std::ostream& out, const Pixel& p) { return out << "rgba(" << p.r << ", " << p.g << ", " << p.b << ", " << p.a << ")"; }

// The pixel under a point of the image (points, top-left), read from the bitmap.
Pixel pixelAt(const UIImage& image, CGFloat x, CGFloat y)
{
    // Points are turned into pixels by the image's scale: at scale 2, point (60, 30) is pixel
    // (120, 60). The caller must stay inside the image, as nothing here checks the range.
    const std::uint8_t* p = image.CGImage()->pixel(std::size_t(x * image.scale()), std::size_t(y * image.scale()));
    return { p[0], p[1], p[2], p[3] };
}

constexpr Pixel red { 255, 0, 0, 255 };
constexpr Pixel blue { 0, 0, 255, 255 };
constexpr Pixel clear { 0, 0, 0, 0 };

// A red 100 × 50 view at (10, 20) with a blue square in its top-left corner.
struct Painted {
    Ref<UIView> view = make<UIView>(CGRectMake(10, 20, 100, 50));
    Ref<UIView> corner = make<UIView>(CGRectMake(0, 0, 20, 20));
    Painted()
    {
        view->setBackgroundColor(UIColor::colorWithRed(1, 0, 0, 1));
        corner->setBackgroundColor(UIColor::colorWithRed(0, 0, 1, 1));
        view->addSubview(corner);
    }
};

TEST_F(UIKitFixture, RenderedImageDrawsTheLayerTreeAtTheScreenScale)
{
    Painted painted;
    auto image = renderedImage(*painted.view);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->size(), CGSizeMake(100, 50));
    EXPECT_EQ(image->scale(), UIScreen::mainScreen()->scale());
    // Point (5, 5) lies inside the 20 by 20 corner view and (60, 30) outside it. The blue pixel
    // also shows that the view's own origin of (10, 20) does not shift the drawing.
    EXPECT_EQ(pixelAt(*image, 5, 5), blue);
    EXPECT_EQ(pixelAt(*image, 60, 30), red);
}

TEST_F(UIKitFixture, RenderedImageOfAnEmptyViewIsTransparent)
{
    auto view = make<UIView>(CGRectMake(0, 0, 40, 30));
    auto image = renderedImage(*view);
    ASSERT_NE(image, nullptr);
    const CGImage& bitmap = *image->CGImage();
    // Alpha is checked for every pixel, since a single sample could miss a stray mark. The
    // assertion stops at the first failure instead of reporting each pixel.
    for (std::size_t y = 0; y < bitmap.height(); ++y)
        for (std::size_t x = 0; x < bitmap.width(); ++x)
            ASSERT_EQ(bitmap.pixel(x, y)[3], 0) << "at " << x << ", " << y;
    EXPECT_EQ(pixelAt(*image, 20, 15), clear);
}

TEST_F(UIKitFixture, ToImageViewLiesOverTheViewAndShowsIt)
{
    Painted painted;
    root->view()->addSubview(painted.view);
    auto imageView = toImageView(*painted.view);
    ASSERT_NE(imageView, nullptr);
    EXPECT_EQ(imageView->frame(), CGRectMake(10, 20, 100, 50));
    EXPECT_EQ(imageView->contentMode(), UIViewContentMode::scaleAspectFit);
    // The image view comes back without a parent, so adding it to a hierarchy is left to the
    // caller.
    EXPECT_EQ(imageView->superview(), nullptr);
    ASSERT_NE(imageView->image(), nullptr);
    EXPECT_EQ(imageView->image()->size(), CGSizeMake(100, 50));
    EXPECT_EQ(pixelAt(*imageView->image(), 5, 5), blue);
    EXPECT_EQ(pixelAt(*imageView->image(), 60, 30), red);
}

TEST_F(UIKitFixture, AViewWithoutSizeHasNoPicture)
{
    // One zero dimension is enough for there to be no picture; the height here is still 40.
    auto view = make<UIView>(CGRectMake(10, 10, 0, 40));
    EXPECT_EQ(toImageView(*view), nullptr);
    EXPECT_EQ(renderedImage(*view), nullptr);
}

TEST_F(UIKitFixture, ToImageViewAnswersItsSelectorOnEveryView)
{
    // The selector must be installed before it is sent below.
    installViewCategory();
    installViewCategory(); // a second call changes nothing
    Painted painted;
    auto label = make<UILabel>(CGRectMake(1, 2, 30, 10));
    // The label is a UIView subclass, so it shows that the method added to UIView is inherited.
    for (UIView* view : { painted.view.get(), static_cast<UIView*>(label.get()) }) {
        SCOPED_TRACE(view->className());
        auto imageView = objc::msgSend<Ref<UIImageView>>(static_cast<id>(view), "toImageView");
        ASSERT_NE(imageView, nullptr);
        EXPECT_EQ(imageView->frame(), view->frame());
    }
}

} // namespace
