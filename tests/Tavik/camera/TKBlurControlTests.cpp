// The blurred controls: how the control is built, its pressed and idle looks on touch-down,
// lift and cancel, the fields callers change, and animate switched off.
#include <Tavik/camera/TKBlurControl.h>
#include <Tavik/camera/TKBlurView.h>

#include <platform/UIKit/UIKitFixture.h>

#include <UIKit/UITouchSynthesis.h>

using namespace UIKitTesting;

namespace {

// Counts the hooks, so a test can see them run with the animation off too.
class CountingControl : public TKBlurControl {
public:
    using TKBlurControl::TKBlurControl;
    int began = 0;
    int ended = 0;
    // The counters see the control's hooks and nothing else. Tests compare them with 1 after a
    // single touch, which catches both a hook left out and one run twice.
    void touchBegan() override { ++began; }
    void touchEnd() override { ++ended; }
};

// For a transform that only scales, `a` is the horizontal factor. It is read from the presentation
// layer, because the control's own transform jumps to the target when the animation begins.
CGFloat presentedScale(const UIView& view)
{
    return view.layer()->presentationLayer()->affineTransform().a;
}

// The control covers 100 to 160 across and 200 to 260 down, so `centre` at 130, 230 is its middle.
// The touches are given in window coordinates and land on it only while the frame and this
// constant agree.
struct TKBlurControlTest : UIKitFixture {
    Ref<CountingControl> control;

    void SetUp() override
    {
        UIKitFixture::SetUp();
        control = make<CountingControl>("bolt", UIColor::whiteColor(), 30);
        control->setFrame(CGRectMake(100, 200, 60, 60));
        root->view()->addSubview(control);
        // Without a layout pass the frames of the icon and the blur would not be settled when the
        // first test reads them.
        control->layoutIfNeeded();
    }
    void TearDown() override
    {
        // Lets go of the control before the base fixture takes down the window it sits in.
        control.reset();
        UIKitFixture::TearDown();
    }
    static constexpr CGPoint centre { 130, 230 };
};

TEST_F(TKBlurControlTest, IsADarkBlurWithACentredTintedIcon)
{
    ASSERT_NE(control->blur, nullptr);
    ASSERT_NE(control->img, nullptr);
    // An icon of 30 in a control of 60 leaves (60 - 30) / 2 = 15 on each side.
    EXPECT_EQ(control->img->frame(), CGRectMake(15, 15, 30, 30));
    EXPECT_EQ(control->blur->frame(), control->bounds());
    EXPECT_FLOAT_EQ(control->blur->alpha(), 0.8);
    // The blur fills the whole control, so if it took touches it would catch them before the
    // control did.
    EXPECT_FALSE(control->blur->isUserInteractionEnabled());
    EXPECT_EQ(control->blur->blurView->frame(), control->blur->bounds());
    EXPECT_EQ(control->blur->blurView->blurStyle(), std::optional<long>(long(UIBlurEffectStyle::dark)));
    // The effect view is the rearmost child of the blur, so anything added to the blur later lies
    // above it.
    EXPECT_EQ(control->blur->subviews().front(), control->blur->blurView);
    ASSERT_NE(control->img->image(), nullptr);
    EXPECT_EQ(control->img->image()->symbolName(), "bolt");
    EXPECT_EQ(control->img->tintColor().CGColor(), UIColor::whiteColor().CGColor());
    EXPECT_EQ(control->img->contentMode(), UIViewContentMode::scaleAspectFit);
    EXPECT_TRUE(control->clipsToBounds());
    EXPECT_TRUE(control->blur->clipsToBounds());
    EXPECT_EQ(control->backgroundColor()->alpha(), 0);
    EXPECT_TRUE(control->animate);
    EXPECT_DOUBLE_EQ(control->highlightAlpha, 0.9);
    EXPECT_DOUBLE_EQ(control->scale, 0.95);
}

TEST_F(TKBlurControlTest, PressDimsAtOnceAndShrinksOverAFifthOfASecondReleaseRestores)
{
    UITouchSynthesis::TouchSession finger(window.get());
    auto f = finger.down({ centre });
    EXPECT_EQ(control->began, 1);
    EXPECT_FLOAT_EQ(control->alpha(), 0.9);
    EXPECT_FLOAT_EQ(control->img->alpha(), 0.9);
    EXPECT_DOUBLE_EQ(control->transform().a, 0.95) << "the model takes the target at once";
    // The alpha has already dropped, yet the scale on screen is still 1. The dimming is immediate
    // and only the shrinking is animated.
    EXPECT_NEAR(presentedScale(*control), 1.0, 1e-9);
    advance(0.1);
    EXPECT_GT(presentedScale(*control), 0.95);
    EXPECT_LT(presentedScale(*control), 1.0);
    // 0.1 + 0.11 makes 0.21 s, just past the 0.2 s of the animation, so the final value is read
    // and not one close to it.
    advance(0.11);
    EXPECT_NEAR(presentedScale(*control), 0.95, 1e-9);

    finger.up(f);
    EXPECT_EQ(control->ended, 1);
    EXPECT_FLOAT_EQ(control->alpha(), 1.0);
    EXPECT_FLOAT_EQ(control->img->alpha(), 1.0);
    // The lift restores the alpha at once, while the scale on screen sets out from 0.95 and needs
    // another 0.2 s to return to 1.
    EXPECT_NEAR(presentedScale(*control), 0.95, 1e-9);
    advance(0.21);
    EXPECT_NEAR(presentedScale(*control), 1.0, 1e-9);
    EXPECT_TRUE(CGAffineTransformIsIdentity(control->transform()));
}

TEST_F(TKBlurControlTest, CancelledTouchRestoresTheIdleLookLikeALift)
{
    UITouchSynthesis::TouchSession finger(window.get());
    auto f = finger.down({ centre });
    advance(0.2);
    finger.cancel(f);
    // A cancelled touch runs the same end hook as a lift, and exactly once, so subclasses need no
    // separate handling to leave the pressed state.
    EXPECT_EQ(control->ended, 1);
    EXPECT_FLOAT_EQ(control->alpha(), 1.0);
    EXPECT_FLOAT_EQ(control->img->alpha(), 1.0);
    advance(0.21);
    EXPECT_NEAR(presentedScale(*control), 1.0, 1e-9);
}

TEST_F(TKBlurControlTest, PressedLookFollowsTheFieldsCallersSet)
{
    // The rows share one control, so each must end in the idle look before the next begins; the
    // lift and the 0.21 s at the end of the loop see to that.
    struct Row {
        const char* what;
        double highlightAlpha;
        double scale;
        double blurAlpha;
    } rows[] = {
        { "custom alpha and scale", 0.5, 0.8, 0.8 },
        // The close button's look: only the icon shows, and it still reacts.
        { "blur hidden", 0.9, 0.95, 0 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        control->highlightAlpha = row.highlightAlpha;
        control->scale = row.scale;
        control->blur->setAlpha(row.blurAlpha);
        UITouchSynthesis::TouchSession finger(window.get());
        auto f = finger.down({ centre });
        advance(0.21);
        EXPECT_FLOAT_EQ(control->alpha(), row.highlightAlpha);
        EXPECT_FLOAT_EQ(control->img->alpha(), row.highlightAlpha);
        EXPECT_NEAR(presentedScale(*control), row.scale, 1e-9);
        // The press dims the control and its icon but leaves the blur's own alpha alone. A blur
        // hidden with 0 therefore stays hidden instead of flashing up on touch.
        EXPECT_FLOAT_EQ(control->blur->alpha(), row.blurAlpha);
        finger.up(f);
        advance(0.21);
    }
}

TEST_F(TKBlurControlTest, WithoutAnimationTheLookStaysButTheHooksRun)
{
    control->animate = false;
    UITouchSynthesis::TouchSession finger(window.get());
    auto f = finger.down({ centre });
    advance(0.2);
    EXPECT_FLOAT_EQ(control->alpha(), 1.0);
    EXPECT_FLOAT_EQ(control->img->alpha(), 1.0);
    EXPECT_TRUE(CGAffineTransformIsIdentity(control->transform()));
    // Unchanged values could also come from an animation towards the same look, so the layer is
    // checked for having none at all.
    EXPECT_FALSE(control->layer()->hasAnimations());
    finger.up(f);
    EXPECT_EQ(control->began, 1);
    EXPECT_EQ(control->ended, 1);
}

} // namespace
