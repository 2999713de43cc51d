/*
 * Follows a changed view to a finished frame: pixels rendered from a window, frames handed to a
 * display sink, and layout done on a loop turn. The first test reads pixels back from a rendered
 * image, both at rest and halfway through a fade. The other two step the main loop with
 * runOnce(false) instead of settle(), because what they check depends on the work of a single
 * turn.
 */
#include "UIKitFixture.h"

#include <UIKit/NSLayoutAnchor.h>
#include <UIKit/UIFrameLoop.h>

using namespace UIKitTesting;

namespace {

// A view that paints its left half green through drawRect:.
class HalfPainted : public UIView {
public:
    using UIView::UIView;
    int draws = 0;
    bool drawsContent() const override { return true; }
    void drawRect(CGRect rect) override;
};

} // namespace

#include <UIKit/private/UIGraphicsContextStack.h>

void HalfPainted::drawRect(CGRect rect)
{
    ++draws;
    auto context = UIKitPrivate::currentGraphicsContext();
    ASSERT_NE(context, nullptr);
    CGContextSetFillColorWithColor(context, CGColorCreateSRGB(0, 1, 0, 1));
    // Leaves the right half unpainted so that what lies behind shows through. For the
    // 20-point-wide view at x = 100, green covers 100 to 110, hence green at 102 and white at 118.
    CGContextFillRect(context, CGRectMake(0, 0, rect.size.width / 2, rect.size.height));
}

TEST_F(UIKitFixture, RenderingAWindowShowsItsViewsAtTheScreenScale)
{
    root->view()->setBackgroundColor(UIColor::whiteColor());
    auto red = make<UIView>(CGRectMake(10, 20, 30, 40));
    red->setBackgroundColor(UIColor::redColor());
    root->view()->addSubview(red);
    auto painted = make<HalfPainted>(CGRectMake(100, 100, 20, 10));
    root->view()->addSubview(painted);
    painted->setNeedsDisplay();

    auto image = UIWindowRenderImage(*window);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width(), 390u * 3);
    EXPECT_EQ(image->height(), 844u * 3);
    // Takes window points and scales them to pixels, so (25, 40) reads pixel (75, 120).
    auto rgba = [&](double x, double y) {
        const std::uint8_t* p = image->pixel(static_cast<std::size_t>(x * 3), static_cast<std::size_t>(y * 3));
        return std::vector<int> { p[0], p[1], p[2], p[3] };
    };
    EXPECT_EQ(rgba(25, 40), (std::vector<int> { 255, 0, 0, 255 }));
    EXPECT_EQ(rgba(5, 5), (std::vector<int> { 255, 255, 255, 255 }));
    EXPECT_EQ(rgba(102, 105), (std::vector<int> { 0, 255, 0, 255 }));
    EXPECT_EQ(rgba(118, 105), (std::vector<int> { 255, 255, 255, 255 }));
    EXPECT_EQ(painted->draws, 1);

    // Mid-animation renders show the presentation value.
    UIView::animateWithDuration(1, 0, UIViewAnimationOptionCurveLinear, [&] { red->setAlpha(0); }, nullptr);
    advance(0.5);
    // At scale 1 points and pixels coincide, so the coordinates below need no factor of 3.
    image = UIWindowRenderImage(*window, 1);
    const std::uint8_t* p = image->pixel(25, 40);
    EXPECT_NEAR(p[1], 128, 2); // half red over white
    advance(1);
}

TEST_F(UIKitFixture, DisplaySinksPresentOnlyWhenSomethingChanged)
{
    int presented = 0;
    auto sink = UIFrameLoop::addDisplaySink([&](UIWindow& w) {
        EXPECT_EQ(&w, window.get());
        ++presented;
    });
    // A new sink gets a frame on the next turn, although SetUp has already run the loop until
    // idle.
    MainLoop::shared().runOnce(false);
    EXPECT_EQ(presented, 1);
    MainLoop::shared().runOnce(false);
    EXPECT_EQ(presented, 1) << "nothing changed";

    auto view = make<UIView>(CGRectMake(0, 0, 10, 10));
    root->view()->addSubview(view);
    MainLoop::shared().runOnce(false);
    EXPECT_EQ(presented, 2);

    // A running animation keeps frames coming without further changes.
    UIView::animateWithDuration(1, [&] { view->setAlpha(0); });
    MainLoop::shared().runOnce(false);
    MainLoop::shared().runOnce(false);
    // Two turns with the clock standing still add two frames: 2 + 2 = 4.
    EXPECT_EQ(presented, 4);
    advance(1.5);
    // The number of frames shown during advance() is left open; the count is taken afterwards and
    // must merely stop growing.
    int after = presented;
    MainLoop::shared().runOnce(false);
    EXPECT_EQ(presented, after);
    // The sink captures locals by reference, so it has to go before they do.
    UIFrameLoop::removeDisplaySink(sink);
}

TEST_F(UIKitFixture, TheFrameLoopLaysOutDirtyWindowsBeforeWaiting)
{
    auto view = make<UIView>();
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    root->view()->addSubview(view);
    view->widthAnchor()->constraintEqualToConstant(60)->setActive(true);
    view->heightAnchor()->constraintEqualToConstant(60)->setActive(true);
    view->trailingAnchor()->constraintEqualToAnchor(root->view()->trailingAnchor(), -25)->setActive(true);
    view->bottomAnchor()->constraintEqualToAnchor(root->view()->bottomAnchor(), -25 - 83)->setActive(true);
    // Activating constraints does not move the view; the frame stays zero until the loop turn.
    EXPECT_EQ(view->frame(), CGRectZero);
    MainLoop::shared().runOnce(false);
    // x = 390 - 25 - 60 = 305 and y = 844 - 25 - 83 - 60 = 676.
    EXPECT_EQ(view->frame(), CGRectMake(305, 676, 60, 60));
}
