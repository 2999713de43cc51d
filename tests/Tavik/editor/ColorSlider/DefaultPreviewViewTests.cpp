// The marker on its own: its look, the offset by side, the states' scales and the haptic ticks
// of each pair of states.
#include "ColorSliderFixture.h"

using namespace UIKitTesting;
using ColorSliderTesting::haptics;

namespace {

// Sets up a 25-point marker without a slider, so that tests drive its states directly. The marker
// is laid out once, which gives it its rounded corners, and the log is emptied before the test
// body runs.
struct DefaultPreviewViewTest : UIKitFixture {
    Ref<DefaultPreviewView> marker;

    void SetUp() override
    {
        UIKitFixture::SetUp();
        marker = make<DefaultPreviewView>(DefaultPreviewView::Side::left);
        marker->setFrame(CGRectMake(100, 100, 25, 25));
        root->view()->addSubview(marker);
        root->view()->layoutIfNeeded();
        DeviceLog::clear();
    }
    void TearDown() override
    {
        marker.reset();
        UIKitFixture::TearDown();
    }
};

} // namespace

TEST_F(DefaultPreviewViewTest, AWhiteRimWithAShadowAroundTheDisc)
{
    EXPECT_EQ(marker->backgroundColor()->CGColor(), UIColor::whiteColor().CGColor());
    EXPECT_EQ(marker->colorView()->backgroundColor()->CGColor(), UIColor::redColor().CGColor());
    const CALayer& rim = *marker->layer();
    EXPECT_EQ(rim.shadowColor(), UIColor::blackColor().CGColor());
    EXPECT_EQ(rim.shadowRadius(), 3);
    EXPECT_FLOAT_EQ(rim.shadowOpacity(), 0.2f);
    EXPECT_EQ(rim.shadowOffset(), CGSizeMake(2, 2));
    EXPECT_EQ(rim.cornerRadius(), 12.5);
    // Inset by 3 points on each side, which leaves the rim visible: 25 - 6 = 19.
    EXPECT_EQ(marker->colorView()->frame(), CGRectMake(3, 3, 19, 19));
    EXPECT_TRUE(marker->colorView()->clipsToBounds());
    // A marker that has not changed state yet has its border. Going to inactive removes it, so the
    // width here differs from the 0 seen after a lift.
    EXPECT_EQ(marker->colorView()->layer()->borderWidth(), 1);
    EXPECT_EQ(marker->colorView()->layer()->borderColor(), UIColor::blackColor().colorWithAlphaComponent(0.1).CGColor());

    marker->colorChangedTo(UIColor::blueColor());
    EXPECT_EQ(marker->colorView()->backgroundColor()->CGColor(), UIColor::blueColor().CGColor());

    // An oblong marker rounds by its shorter side.
    marker->setBounds(CGRectMake(0, 0, 40, 20));
    root->view()->layoutIfNeeded();
    // Half the shorter side: 20 / 2 = 10. The disc inside is 34 by 14 after the 3-point inset,
    // hence 7.
    EXPECT_EQ(marker->layer()->cornerRadius(), 10);
    EXPECT_EQ(marker->colorView()->layer()->cornerRadius(), 7);
}

TEST_F(DefaultPreviewViewTest, TheOffsetFollowsTheSideAndTheAmount)
{
    EXPECT_EQ(marker->offset, CGPointMake(-50, 0));
    struct Case {
        DefaultPreviewView::Side side;
        CGPoint expected;
    } cases[] {
        { DefaultPreviewView::Side::left, { -30, 0 } },
        { DefaultPreviewView::Side::right, { 30, 0 } },
        { DefaultPreviewView::Side::top, { 0, -30 } },
        { DefaultPreviewView::Side::bottom, { 0, 30 } },
    };
    // The amount is a distance without direction; setSide() turns it into a signed offset along
    // one axis.
    marker->setOffsetAmount(30);
    for (const auto& row : cases) {
        marker->setSide(row.side);
        EXPECT_EQ(marker->offset, row.expected);
    }
    // Written after the last setSide(), which would replace it.
    marker->offset = { 5, 6 };
    marker->transitionTo(PreviewState::active);
    // The last two numbers are the translation, which stays 5 and 6 although the scale is 1.6.
    EXPECT_EQ(marker->transform(), (CGAffineTransform { 1.6, 0, 0, 1.6, 5, 6 })) << "an offset set directly is used as given";
}

TEST_F(DefaultPreviewViewTest, StatesAnimateFromWhatIsShown)
{
    marker->transitionTo(PreviewState::active);
    // The model takes its final value at once, while the presentation layer holds what is on
    // screen. The test reads both to tell the target from the progress.
    EXPECT_EQ(marker->transform(), (CGAffineTransform { 1.6, 0, 0, 1.6, -50, 0 }));
    EXPECT_DOUBLE_EQ(marker->layer()->presentationLayer()->affineTransform().a, 1) << "the animation has only begun";
    advance(0.15);
    EXPECT_NEAR(marker->layer()->presentationLayer()->affineTransform().a, 1.6, 1e-9);

    // Half-way back to rest, a new state starts from the scale on screen, not from the model.
    marker->transitionTo(PreviewState::inactive);
    // Half of the 0.15-second animation. The limits below are wide, so they show that the marker
    // is between 1 and 1.6 without fixing the timing curve.
    advance(0.075);
    CGFloat midway = marker->layer()->presentationLayer()->affineTransform().a;
    EXPECT_GT(midway, 1.05);
    EXPECT_LT(midway, 1.55);
    marker->transitionTo(PreviewState::activeFixed);
    // No time has passed since the change, so the scale on screen must be the one read before it;
    // a jump to the model's value of 1 would show here.
    EXPECT_NEAR(marker->layer()->presentationLayer()->affineTransform().a, midway, 1e-9);
    EXPECT_EQ(marker->transform(), CGAffineTransformMakeScale(1.2, 1.2));
    advance(0.15);
    EXPECT_NEAR(marker->layer()->presentationLayer()->affineTransform().a, 1.2, 1e-9);

    // A state without a scale counts as 1.
    marker->scaleAmounts.erase(PreviewState::active);
    marker->transitionTo(PreviewState::active);
    // Scale 1 leaves a plain translation: the missing entry affects the size, not the offset.
    EXPECT_EQ(marker->transform(), CGAffineTransformMakeTranslation(-50, 0));
}

TEST_F(DefaultPreviewViewTest, TwoOfTheNineStateChangesTick)
{
    const PreviewState states[] { PreviewState::inactive, PreviewState::activeFixed, PreviewState::active };
    const char* names[] { "inactive", "activeFixed", "active" };
    for (int from = 0; from < 3; ++from) {
        for (int to = 0; to < 3; ++to) {
            SCOPED_TRACE(testing::Message() << names[from] << " -> " << names[to]);
            marker->transitionTo(states[from]);
            // Reaching the starting state may tick by itself, so the log is emptied between the
            // two changes and only the second is judged.
            DeviceLog::clear();
            marker->transitionTo(states[to]);
            std::vector<std::string> expected;
            // Pairs not named here expect an empty list, including a change from a state to
            // itself.
            if (states[from] == PreviewState::activeFixed && states[to] == PreviewState::inactive)
                expected = { "impact light" };
            if (states[from] == PreviewState::active && states[to] == PreviewState::activeFixed)
                expected = { "impact medium" };
            EXPECT_EQ(haptics(), expected);
            EXPECT_EQ(marker->lastState(), states[to]);
        }
    }

    // The last pair above, active to active, leaves the log empty. The changes below include both
    // ticking pairs, active to activeFixed and activeFixed to inactive, so an empty log at the end
    // shows that the switch silences each.
    marker->hapticsEnabled = false;
    marker->transitionTo(PreviewState::active);
    marker->transitionTo(PreviewState::activeFixed);
    EXPECT_EQ(marker->lastState(), PreviewState::activeFixed) << "the state is kept without haptics too";
    marker->transitionTo(PreviewState::inactive);
    EXPECT_TRUE(DeviceLog::events("haptic").empty());
}
