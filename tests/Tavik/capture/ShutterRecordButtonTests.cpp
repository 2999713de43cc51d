// The ring-shaped capture button: the ring and its colours, the highlight, and the grow and
// shrink animations with their numbers, on the manual clock.
#include "CaptureFixture.h"

#include <Tavik/capture/ShutterRecordButton.h>
#include <Tavik/settings/SettingsKeys.h>
#include <Tavik/settings/TavikMananger.h>

#include <QuorvaneKit/QVPrefsManager.h>
#include <UIKit/UITouchSynthesis.h>

#include <string>

namespace {

// For values that come out of interpolation or division, where exact equality would be too strict.
constexpr double tolerance = 1e-9;

CGColor rgb(const char* hex)
{
    return UIColor::fromHexString(hex)->CGColor();
}

// The helper returns void because ASSERT_TRUE needs that. A failure leaves only this helper, and
// the calling test carries on. The colour is written through a prefs manager of its own, so the
// button sees it only by reading the setting again.
void storeColour(const TavikSettings::SettingKey& setting, const char* hex)
{
    ASSERT_TRUE(make<QVPrefsManager>()->setColour(*UIColor::fromHexString(hex), std::string(setting.key), std::string(setting.domain)));
}

// With no rotation in the transform, the a entry is the horizontal scale itself.
double scaleOf(const CGAffineTransform& t) { return t.a; }

struct ShutterRecordButtonTest : CaptureFixture {
    Ref<ShutterRecordButton> button;

    // Called by each test instead of from SetUp, because the ring colour is fixed when the button
    // is built. A test can thus choose what happens before that point.
    void makeButton()
    {
        button = make<ShutterRecordButton>(CGRectMake(155, 660, 80, 80));
        root->view()->addSubview(button);
        settle();
    }
    void TearDown() override
    {
        button.reset();
        CaptureFixture::TearDown();
    }
    // Fetched anew at each call, as a presentation layer is a snapshot of one moment. The layer
    // itself already holds the final values once an animation has started.
    Ref<CALayer> ringPresentation() const { return button->circleBorder->presentationLayer(); }
};

TEST_F(ShutterRecordButtonTest, ColoursDefaultToWhiteRingAndRedDot)
{
    EXPECT_EQ(TavikMananger::cameraRingColour().CGColor(), rgb("FFFFFF"));
    EXPECT_EQ(TavikMananger::cameraRecordingColour().CGColor(), rgb("FF3A30"));
}

// The two colours are read at different times. The ring's is taken once, when the button is built;
// the dot's is taken at each beginRecordingAnimation, so an existing button picks up the new blue
// but not the new green.
TEST_F(ShutterRecordButtonTest, ColoursAreReadAfreshAtEachUse)
{
    makeButton();
    EXPECT_EQ(button->circleBorder->borderColor(), rgb("FFFFFF"));

    storeColour(TavikSettings::cameraRingColour, "00FF00");
    storeColour(TavikSettings::cameraRecordingColour, "0000FF");
    // The ring colour is read when a button draws its ring: this one keeps white.
    EXPECT_EQ(button->circleBorder->borderColor(), rgb("FFFFFF"));
    button->beginRecordingAnimation();
    ASSERT_TRUE(button->innerCircle->backgroundColor());
    EXPECT_EQ(button->innerCircle->backgroundColor()->CGColor(), rgb("0000FF"));

    // This button is never added to a view, yet its ring is already green, so the ring is drawn
    // during construction and not at layout.
    auto next = make<ShutterRecordButton>(CGRectMake(0, 0, 80, 80));
    EXPECT_EQ(next->circleBorder->borderColor(), rgb("00FF00"));
}

// Positions are in the button's own coordinates, so an 80 point button has its ring at (40, 40)
// with radius 80 / 2 = 40. Being the first sublayer puts the ring beneath whatever is added later,
// such as the recording dot, which does not exist until recording begins.
TEST_F(ShutterRecordButtonTest, RingIsTheLowestLayerCentredWithHalfWidthRadius)
{
    makeButton();
    const auto& ring = button->circleBorder;
    ASSERT_TRUE(ring);
    ASSERT_FALSE(button->layer()->sublayers().empty());
    EXPECT_EQ(button->layer()->sublayers().front(), ring);
    EXPECT_EQ(ring->bounds(), CGRectMake(0, 0, 80, 80));
    EXPECT_EQ(ring->position(), CGPointMake(40, 40));
    EXPECT_DOUBLE_EQ(ring->cornerRadius(), 40);
    EXPECT_DOUBLE_EQ(ring->borderWidth(), 6);
    EXPECT_EQ(button->backgroundColor(), UIColor::clearColor());
    EXPECT_EQ(button->innerCircle, nullptr);
}

TEST_F(ShutterRecordButtonTest, HighlightDimsTheRingWhileHeld)
{
    makeButton();
    // An open session keeps the finger down between the two groups of checks, which a finished tap
    // could not do.
    UITouchSynthesis::TouchSession touches;
    auto finger = touches.down({ CGPointMake(195, 700) });
    settle();
    EXPECT_TRUE(button->isHighlighted());
    EXPECT_FLOAT_EQ(button->circleBorder->opacity(), 0.5f);
    touches.up(finger);
    settle();
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_FLOAT_EQ(button->circleBorder->opacity(), 1.0f);
}

TEST_F(ShutterRecordButtonTest, GrowAndShrinkWithTheirNumbers)
{
    makeButton();
    button->beginRecordingAnimation();
    // This extra reference keeps the disc alive after the button drops it, so its superview can
    // still be checked at the end.
    auto disc = button->innerCircle;
    ASSERT_TRUE(disc);
    EXPECT_EQ(disc->superview(), button);
    // The disc is one point wide, so its scale is also its drawn diameter: 62.4 means 62.4 points.
    // The radius of 0.5 makes it round, and scaling keeps it so.
    EXPECT_EQ(disc->bounds(), CGRectMake(0, 0, 1, 1));
    EXPECT_EQ(disc->center(), CGPointMake(40, 40));
    EXPECT_DOUBLE_EQ(disc->layer()->cornerRadius(), 0.5);
    EXPECT_TRUE(disc->clipsToBounds());
    // Model values at once, presentation values on the clock.
    EXPECT_DOUBLE_EQ(scaleOf(disc->transform()), 62.4);
    EXPECT_DOUBLE_EQ(scaleOf(button->circleBorder->affineTransform()), 1.352);
    // The border is scaled along with the ring, so the width is divided to make up for it: 6 /
    // 1.352 = 4.4379, which still draws as 6 points. Changing the scale means changing this number
    // too.
    EXPECT_NEAR(button->circleBorder->borderWidth(), 4.437869822485207, tolerance);
    EXPECT_NEAR(scaleOf(ringPresentation()->affineTransform()), 1.0, tolerance);

    advance(0.1);
    // Ease-out: past the halfway mark at half the time.
    double halfway = scaleOf(ringPresentation()->affineTransform());
    EXPECT_GT(halfway, 1.176);
    EXPECT_LT(halfway, 1.352);
    advance(0.1);
    EXPECT_NEAR(scaleOf(ringPresentation()->affineTransform()), 1.352, tolerance);
    EXPECT_NEAR(ringPresentation()->borderWidth(), 4.437869822485207, tolerance);
    EXPECT_NEAR(scaleOf(disc->layer()->presentationLayer()->affineTransform()), 62.4, tolerance);

    button->endRecordingAnimation();
    EXPECT_DOUBLE_EQ(scaleOf(disc->transform()), 1.0);
    EXPECT_DOUBLE_EQ(button->circleBorder->borderWidth(), 6.0);
    // 0.29 s and then 0.02 s more fall on either side of the 0.3 s at which the disc is removed.
    advance(0.29);
    EXPECT_EQ(button->innerCircle, disc) << "removed only when the 0.3 s shrink completes";
    advance(0.02);
    EXPECT_EQ(button->innerCircle, nullptr);
    EXPECT_EQ(disc->superview(), nullptr);
    EXPECT_NEAR(scaleOf(ringPresentation()->affineTransform()), 1.0, tolerance);
}

// The shrink starts at 0.2 s and completes at 0.5 s, but a new disc appears at 0.3 s. The late
// completion must remove the disc it was started for, not whichever one innerCircle holds by then;
// otherwise the dot would vanish during the second recording.
TEST_F(ShutterRecordButtonTest, GrowDuringAShrinkKeepsItsNewDisc)
{
    makeButton();
    button->beginRecordingAnimation();
    advance(0.2);
    auto first = button->innerCircle;
    button->endRecordingAnimation();
    advance(0.1);
    button->beginRecordingAnimation();
    auto second = button->innerCircle;
    ASSERT_NE(first, second);
    // Long enough for the remaining 0.2 s of the shrink and the whole 0.2 s of the second growth.
    advance(0.3);
    EXPECT_EQ(first->superview(), nullptr);
    EXPECT_EQ(button->innerCircle, second);
    EXPECT_EQ(second->superview(), button);
    EXPECT_NEAR(scaleOf(ringPresentation()->affineTransform()), 1.352, tolerance);
}

} // namespace
