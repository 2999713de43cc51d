// The indicator's icon presets, their layouts and haptics, and the stroke drawing of the check
// mark and the cross.
#include <Tavik/indicator/HUDIndicatorHaptic.h>
#include <Tavik/indicator/HUDIndicatorIconDoneView.h>
#include <Tavik/indicator/HUDIndicatorIconErrorView.h>
#include <Tavik/indicator/HUDIndicatorIconPreset.h>
#include <Tavik/indicator/HUDIndicatorLayout.h>

#include <platform/UIKit/UIKitFixture.h>

#include <Foundation/DeviceLog.h>
#include <QuartzCore/CAShapeLayer.h>
#include <UIKit/UIImageView.h>

using namespace UIKitTesting;

namespace {

// Checks what each icon preset supplies (a view, a layout and a haptic) and then how the check
// mark and the cross draw themselves. For the drawing tests, strokesOf collects the shape layers
// an icon adds, pointsOf reads their paths and expectGrowingStroke checks the style and the
// attached animation. presentedStrokeEnd then samples the value on screen as advance moves the
// clock. An icon gets its frame and joins the root view before animate is called, since the paths
// are built from its size.
Ref<UIImage> starImage() { return UIImage::systemImageNamed("checkmark.circle.fill"); }

TEST(HUDIndicatorLayout, EachPresetHasItsIconSizeAndMargins)
{
    struct Row {
        const char* what;
        // The layout follows the kind of preset and not its image, which is why the custom row can
        // pass a null one.
        Ref<HUDIndicatorLayout> layout;
        CGSize iconSize;
        // In the order top, left, bottom, right. The last row uses four different values so that a
        // swapped side would show.
        UIEdgeInsets margins;
    } rows[] = {
        { "defaults", make<HUDIndicatorLayout>(), { 28, 28 }, { 8, 15, 8, 15 } },
        { "custom", make<HUDIndicatorLayout>(HUDIndicatorIconPreset::custom(nullptr)), { 28, 28 }, { 8, 15, 8, 15 } },
        { "done", make<HUDIndicatorLayout>(HUDIndicatorIconPreset::done()), { 24, 24 }, { 8, 15, 8, 15 } },
        { "error", make<HUDIndicatorLayout>(HUDIndicatorIconPreset::error()), { 14, 14 }, { 8, 19, 8, 19 } },
        { "message", HUDIndicatorLayout::message(), { 28, 28 }, { 8, 15, 8, 15 } },
        { "given", make<HUDIndicatorLayout>(CGSize { 10, 12 }, UIEdgeInsets { 1, 2, 3, 4 }), { 10, 12 }, { 1, 2, 3, 4 } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(row.layout->iconSize, row.iconSize);
        EXPECT_EQ(row.layout->margins, row.margins);
    }
}

TEST_F(UIKitFixture, PresetsMakeTheirIconViewsAndHaptics)
{
    auto done = HUDIndicatorIconPreset::done().createView();
    EXPECT_NE(dynamic_cast<HUDIndicatorIconDoneView*>(done.get()), nullptr);
    // Presets leave the view unsized; whoever places it must set the frame.
    EXPECT_EQ(done->frame(), CGRectZero);

    auto error = HUDIndicatorIconPreset::error().createView();
    EXPECT_NE(dynamic_cast<HUDIndicatorIconErrorView*>(error.get()), nullptr);
    // Red comes from the preset itself, before the view has joined any hierarchy.
    EXPECT_EQ(error->tintColor().CGColor(), UIColor::systemRedColor().CGColor());

    auto image = starImage();
    ASSERT_NE(image, nullptr);
    auto custom = cast<UIImageView>(HUDIndicatorIconPreset::custom(image).createView());
    ASSERT_NE(custom, nullptr);
    EXPECT_EQ(custom->image(), image);
    EXPECT_EQ(custom->contentMode(), UIViewContentMode::scaleAspectFit);
    EXPECT_EQ(custom->frame(), CGRectZero);

    // A custom image counts as success, so only the error preset gives the error haptic.
    EXPECT_EQ(HUDIndicatorIconPreset::custom(image).getHaptic(), HUDIndicatorHaptic::success);
    EXPECT_EQ(HUDIndicatorIconPreset::done().getHaptic(), HUDIndicatorHaptic::success);
    EXPECT_EQ(HUDIndicatorIconPreset::error().getHaptic(), HUDIndicatorHaptic::error);
}

TEST(HUDIndicatorHaptic, EachKindFiresItsNotificationAndNoneFiresNothing)
{
    struct Row {
        HUDIndicatorHaptic haptic;
        std::vector<std::string> details;
    } rows[] = {
        { HUDIndicatorHaptic::success, { "notification success" } },
        { HUDIndicatorHaptic::warning, { "notification warning" } },
        { HUDIndicatorHaptic::error, { "notification error" } },
        { HUDIndicatorHaptic::none, {} },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(int(row.haptic));
        // The log gathers events across rows; without clearing it, the warning row would also see
        // the success event before it.
        DeviceLog::clear();
        playFeedback(row.haptic);
        std::vector<std::string> details;
        for (const auto& event : DeviceLog::events("haptic"))
            details.push_back(event.detail);
        // Comparing whole lists catches a haptic fired twice, and for none it requires that
        // nothing was logged.
        EXPECT_EQ(details, row.details);
    }
}

// Takes the first point of each element, which is enough for moves and straight lines. For a
// curve, that point would be a control point and not the end.
std::vector<CGPoint> pointsOf(const CGPath& path)
{
    std::vector<CGPoint> points;
    for (const auto& element : path.elements())
        points.push_back(element.points[0]);
    return points;
}

// Keeps the order of the sublayers, so strokes[0] is the one added first; layers of other kinds
// fail the cast and are skipped.
std::vector<Ref<CAShapeLayer>> strokesOf(const UIView& view)
{
    std::vector<Ref<CAShapeLayer>> strokes;
    for (const auto& layer : view.layer()->sublayers())
        if (auto shape = cast<CAShapeLayer>(layer))
            strokes.push_back(shape);
    return strokes;
}

void expectPointsNear(const std::vector<CGPoint>& actual, const std::vector<CGPoint>& expected)
{
    // Stops this helper before the loop can index past the shorter list. It does not end the
    // calling test.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, 1e-9) << "point " << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, 1e-9) << "point " << i;
    }
}

// The shared stroke style, and the stroke growing from nothing to whole over `duration`.
void expectGrowingStroke(const CAShapeLayer& stroke, const CGColor& colour, double duration)
{
    EXPECT_EQ(stroke.strokeColor(), colour);
    // A shape layer fills with opaque black by default, which would paint in the angle of the
    // check mark.
    EXPECT_EQ(stroke.fillColor().alpha, 0);
    EXPECT_EQ(stroke.lineWidth(), 4);
    EXPECT_EQ(stroke.lineCap(), kCALineCapRound);
    EXPECT_EQ(stroke.lineJoin(), kCALineJoinRound);
    EXPECT_EQ(stroke.strokeEnd(), 1) << "the model keeps the line drawn";
    auto animation = cast<CABasicAnimation>(stroke.animationForKey("animation"));
    // A missing animation and one of another class both give null here, so the reads below need
    // this check.
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->keyPath(), "strokeEnd");
    EXPECT_DOUBLE_EQ(animation->duration(), duration);
    EXPECT_EQ(animation->fromValue(), CAValue(0.0));
    EXPECT_EQ(animation->toValue(), CAValue(1.0));
}

// The model value stays at 1 throughout, so progress shows only in the presentation value.
// std::get throws if that value is not a double.
double presentedStrokeEnd(const CAShapeLayer& stroke)
{
    return std::get<double>(stroke.presentationValueForKeyPath("strokeEnd"));
}

TEST_F(UIKitFixture, DoneIconDrawsItsCheckMarkOverAQuarterSecond)
{
    auto icon = make<HUDIndicatorIconDoneView>(CGRectMake(0, 0, 24, 24));
    icon->setTintColor(UIColor::whiteColor());
    root->view()->addSubview(icon);
    icon->animate();

    auto strokes = strokesOf(*icon);
    ASSERT_EQ(strokes.size(), 1u);
    // As fractions of the 24-point side these are (0.196, 0.527), (0.47, 0.777) and (0.99, 0.25),
    // hence the tolerance for rounding.
    expectPointsNear(pointsOf(strokes[0]->path()), { { 4.704, 12.648 }, { 11.28, 18.648 }, { 23.76, 6 } });
    expectGrowingStroke(*strokes[0], UIColor::whiteColor().CGColor(), 0.25);
    EXPECT_NEAR(presentedStrokeEnd(*strokes[0]), 0, 1e-9);
    // Half of the 0.25 seconds.
    advance(0.125);
    EXPECT_NEAR(presentedStrokeEnd(*strokes[0]), 0.5, 1e-6) << "ease-in-ease-out is symmetric about the middle";
    // The total is now 0.255 seconds, just past the end, where the line must stay whole.
    advance(0.13);
    EXPECT_NEAR(presentedStrokeEnd(*strokes[0]), 1, 1e-9);

    icon->animate();
    EXPECT_EQ(strokesOf(*icon).size(), 2u) << "animating again draws again on top";
}

TEST_F(UIKitFixture, ErrorIconDrawsBothRedDiagonalsTogether)
{
    auto icon = cast<HUDIndicatorIconErrorView>(HUDIndicatorIconPreset::error().createView());
    ASSERT_NE(icon, nullptr);
    // The preset made the view with an empty frame, and the diagonals run between the corners of
    // its bounds, so the size must be set before animating.
    icon->setFrame(CGRectMake(0, 0, 14, 14));
    root->view()->addSubview(icon);
    icon->animate();

    auto strokes = strokesOf(*icon);
    ASSERT_EQ(strokes.size(), 2u);
    expectPointsNear(pointsOf(strokes[0]->path()), { { 0, 0 }, { 14, 14 } });
    expectPointsNear(pointsOf(strokes[1]->path()), { { 0, 14 }, { 14, 0 } });
    // System red differs between light and dark, so it is resolved for the icon's own style before
    // comparing.
    CGColor red = UIColor::systemRedColor().resolvedCGColor(icon->traitCollection()->userInterfaceStyle());
    for (const auto& stroke : strokes)
        expectGrowingStroke(*stroke, red, 0.22);
    // Half of 0.22 seconds. Both strokes must be halfway; had the second waited for the first, it
    // would still be at 0.
    advance(0.11);
    for (const auto& stroke : strokes)
        EXPECT_NEAR(presentedStrokeEnd(*stroke), 0.5, 1e-6);
}

} // namespace
