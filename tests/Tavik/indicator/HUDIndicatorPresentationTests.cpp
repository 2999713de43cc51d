// Presenting and dismissing: the positions against the first window, the spring in and the
// timed dismissal, the icon animation, a completion that runs once, no window, and the
// one-call presentation.
#include "IndicatorFixture.h"

#include <Tavik/indicator/HUDIndicator.h>
#include <Tavik/indicator/HUDIndicatorConfiguration.h>

#include <QuartzCore/CAShapeLayer.h>

using namespace IndicatorTesting;

namespace {

// The timed tests present an indicator, move the clock with advance() and read the outcome, so
// their steps add up from the call to present. The entrance takes 0.6 s, the stay follows it and
// the exit takes another 0.6 s: with a duration of 1.0 the timer is due at 1.6 and the view is
// gone by 2.2. ty() reads the model transform, which jumps to its target at once, while
// presentedTy() reads what is on screen. Counter counts completions through a captured pointer, so
// it must outlive every callback made from it.
struct Counter {
    int calls = 0;
    HUDIndicatorView::Completion completion()
    {
        return [this] { ++calls; };
    }
};

// These texts with this icon lay out to 196 × 50, the size on which the expected positions rest.
Ref<HUDIndicatorView> titled(HUDIndicatorPresentSide side = HUDIndicatorPresentSide::top)
{
    auto indicator = make<HUDIndicatorView>("Saved", std::string("Photo"), HUDIndicatorIconPreset::done());
    indicator->presentSide = side;
    return indicator;
}

TEST_F(IndicatorFixture, PositionsAreMeasuredAgainstTheFirstWindow)
{
    // The window is 390 × 844, the indicator 50 high, and ty counts from the window's top. At the
    // top with a safe area of 47, hidden is -(47 + 50) = -97 and visible 47 - 3 = 44. At the
    // bottom with 34, hidden is 844 + 34 + 50 = 928 and visible 844 - 34 - 50 - 3 = 757. The
    // centre is (844 - 50) / 2 = 397. An offset of 10 moves only the visible position, away from
    // the edge.
    struct Row {
        const char* what;
        UIEdgeInsets insets;
        HUDIndicatorPresentSide side;
        CGFloat offset;
        CGFloat hidden, visible;
    } rows[] = {
        { "top, safe top 47", { 47, 0, 34, 0 }, HUDIndicatorPresentSide::top, 0, -97, 44 },
        { "top, no safe area", { 0, 0, 0, 0 }, HUDIndicatorPresentSide::top, 0, -50, 17 },
        { "top with an offset", { 47, 0, 34, 0 }, HUDIndicatorPresentSide::top, 10, -97, 54 },
        { "bottom, 844 high, safe bottom 34", { 47, 0, 34, 0 }, HUDIndicatorPresentSide::bottom, 0, 928, 757 },
        { "bottom with an offset", { 47, 0, 34, 0 }, HUDIndicatorPresentSide::bottom, 10, 928, 747 },
        { "bottom, no safe area", { 0, 0, 0, 0 }, HUDIndicatorPresentSide::bottom, 0, 894, 771 },
        { "centre", { 47, 0, 34, 0 }, HUDIndicatorPresentSide::center, 0, 397, 397 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        useWindowWithSafeArea(row.insets);
        auto indicator = titled(row.side);
        indicator->offset = row.offset;
        // The height enters the positions, so the bounds are set by hand here, where present() has
        // not run.
        indicator->setBounds(CGRectMake(0, 0, 196, 50));
        // Only ty is compared, because the hidden centre position also carries a scale; that one
        // is checked whole after the loop.
        EXPECT_EQ(indicator->toPresentPosition(HUDIndicatorView::Position::hidden).ty, row.hidden);
        EXPECT_EQ(indicator->toPresentPosition(HUDIndicatorView::Position::visible), CGAffineTransformMakeTranslation(0, row.visible));
    }
    auto centre = titled(HUDIndicatorPresentSide::center);
    centre->setBounds(CGRectMake(0, 0, 196, 50));
    // Scaling after the translation leaves ty at 397, so the indicator shrinks in place.
    EXPECT_EQ(centre->toPresentPosition(HUDIndicatorView::Position::hidden), CGAffineTransformScale(CGAffineTransformMakeTranslation(0, 397), 0.9, 0.9));
}

TEST_F(IndicatorFixture, WithoutWindowsEveryPositionIsTheIdentity)
{
    window.reset();
    root.reset();
    settle();
    auto indicator = titled();
    EXPECT_TRUE(CGAffineTransformIsIdentity(indicator->toPresentPosition(HUDIndicatorView::Position::hidden)));
    Counter done;
    indicator->present(1, HUDIndicatorHaptic::success, done.completion());
    // With no window the call is dropped whole: no view, no haptic, and a completion that does not
    // run later either.
    EXPECT_EQ(indicator->superview(), nullptr);
    EXPECT_TRUE(DeviceLog::events("haptic").empty());
    advance(5);
    EXPECT_EQ(done.calls, 0);
}

TEST_F(IndicatorFixture, SpringsInStaysForTheDurationThenLeavesAndCompletes)
{
    auto indicator = titled();
    Counter done;
    indicator->present(1.0, HUDIndicatorHaptic::success, done.completion());
    ASSERT_EQ(indicator->superview(), window);
    EXPECT_EQ(indicator->frame().size, CGSizeMake(196, 50));
    // A view's centre ignores its transform, so this is the layout position: 390 / 2 and 50 / 2.
    EXPECT_EQ(indicator->center(), CGPointMake(195, 25)) << "untransformed: top at the window's top, centred";
    EXPECT_EQ(ty(*indicator), 44) << "the model is at the visible position at once";
    EXPECT_EQ(presentedTy(*indicator), -97);
    EXPECT_FALSE(indicator->isHidden());
    EXPECT_FLOAT_EQ(indicator->alpha(), 1);
    EXPECT_EQ(DeviceLog::events("haptic"), (std::vector<DeviceEvent> { { "haptic", "notification success" } }));

    advance(0.6);
    EXPECT_NEAR(presentedTy(*indicator), 44, 1e-6);
    advance(0.98);
    EXPECT_EQ(ty(*indicator), 44) << "still shown just before the timer";
    // The clock goes from 1.58 to 1.62 and so crosses the timer at 1.6.
    advance(0.04);
    EXPECT_EQ(ty(*indicator), -97) << "leaving";
    EXPECT_EQ(indicator->superview(), window);
    advance(0.6);
    EXPECT_EQ(indicator->superview(), nullptr);
    EXPECT_EQ(done.calls, 1);
    // More time passes to show that nothing runs the completion a second time.
    advance(3);
    EXPECT_EQ(done.calls, 1);
}

TEST_F(IndicatorFixture, TheCentreFadesAndGrowsIn)
{
    auto indicator = titled(HUDIndicatorPresentSide::center);
    indicator->present(0.5, HUDIndicatorHaptic::none, nullptr);
    EXPECT_FLOAT_EQ(indicator->layer()->presentationLayer()->opacity(), 0);
    EXPECT_NEAR(indicator->layer()->presentationLayer()->affineTransform().a, 0.9, 1e-9);
    advance(0.6);
    EXPECT_FLOAT_EQ(indicator->layer()->presentationLayer()->opacity(), 1);
    EXPECT_NEAR(indicator->layer()->presentationLayer()->affineTransform().a, 1, 1e-9);
    // This reaches 1.12, just past the timer at 0.6 + 0.5 = 1.1. The model alpha is 0 as soon as
    // the fade begins.
    advance(0.52);
    EXPECT_FLOAT_EQ(indicator->alpha(), 0) << "fading out";
    EXPECT_TRUE(DeviceLog::events("haptic").empty());
}

TEST_F(IndicatorFixture, TheIconDrawsItselfAFifthOfASecondAfterTheStart)
{
    auto indicator = titled();
    indicator->present(1, HUDIndicatorHaptic::none, nullptr);
    advance(0.19);
    EXPECT_TRUE(indicator->iconView->layer()->sublayers().empty());
    // The clock is now at 0.201; at 0.19 the icon's layer still had no sublayer.
    advance(0.011);
    ASSERT_EQ(indicator->iconView->layer()->sublayers().size(), 1u);
    EXPECT_NE(cast<CAShapeLayer>(indicator->iconView->layer()->sublayers().front()), nullptr);
}

TEST_F(IndicatorFixture, AnEarlyDismissalRunsTheCompletionOnceAndTheTimerThenDoesNothing)
{
    auto indicator = titled();
    Counter done;
    indicator->present(1.0, HUDIndicatorHaptic::none, done.completion());
    advance(0.8);
    indicator->dismiss();
    // The exit began at 0.8 and ends at 1.4, before the timer of 1.6 comes due.
    advance(0.62);
    EXPECT_EQ(indicator->superview(), nullptr);
    EXPECT_EQ(done.calls, 1);
    advance(2); // past the timed dismissal
    EXPECT_EQ(done.calls, 1);
    EXPECT_FALSE(indicator->layer()->hasAnimations()) << "the timer did not animate the removed indicator again";
}

TEST_F(IndicatorFixture, ATimerOfAnEarlierPresentationLeavesALaterOneAlone)
{
    auto indicator = titled();
    indicator->present(1.0, HUDIndicatorHaptic::none, nullptr);
    advance(0.6);
    indicator->dismiss();
    advance(0.62); // removed at 1.2; the first timer is due at 1.6
    Counter second;
    // The same view is presented again at 1.22, while the first timer is still pending. Its own
    // timer is due at 1.22 + 1.6 = 2.82.
    indicator->present(1.0, HUDIndicatorHaptic::none, second.completion());
    advance(1.0); // 2.2: the second entrance is over, the first timer has fired
    EXPECT_EQ(indicator->superview(), window);
    EXPECT_EQ(ty(*indicator), 44);
    // This reaches 3.47, past the end of the second exit at 3.42.
    advance(1.25);
    EXPECT_EQ(indicator->superview(), nullptr);
    EXPECT_EQ(second.calls, 1);
}

TEST_F(IndicatorFixture, OneCallPresentationUsesTheConfiguredDurationAndThePresetsHaptic)
{
    ASSERT_EQ(HUDIndicatorConfiguration::duration(), 1.5);
    Counter done;
    // No haptic is passed, so the one recorded below comes from the error preset.
    HUDIndicator::present("Error", std::string("Could not save"), HUDIndicatorIconPreset::error(), HUDIndicatorPresentSide::bottom, done.completion());
    ASSERT_EQ(indicators().size(), 1u);
    auto indicator = indicators().front();
    EXPECT_EQ(indicator->presentSide, HUDIndicatorPresentSide::bottom);
    EXPECT_EQ(DeviceLog::events("haptic"), (std::vector<DeviceEvent> { { "haptic", "notification error" } }));
    // Just before the timer at 0.6 + 1.5 = 2.1, the indicator still rests at the bottom position.
    advance(0.6 + 1.49);
    EXPECT_EQ(ty(*indicator), 757);
    advance(0.02 + 0.6);
    EXPECT_TRUE(indicators().empty());
    EXPECT_EQ(done.calls, 1);

    HUDIndicatorConfiguration::setDuration(0.5);
    DeviceLog::clear();
    // A haptic given explicitly replaces the one of the done preset.
    HUDIndicator::present("Done", std::nullopt, HUDIndicatorIconPreset::done(), HUDIndicatorHaptic::warning);
    HUDIndicator::present("Plain", std::nullopt, HUDIndicatorHaptic::none, HUDIndicatorPresentSide::center);
    auto shown = indicators();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1]->iconView, nullptr);
    EXPECT_EQ(shown[1]->presentSide, HUDIndicatorPresentSide::center);
    // Both calls are covered by this one event, since a haptic of none records nothing.
    EXPECT_EQ(DeviceLog::events("haptic"), (std::vector<DeviceEvent> { { "haptic", "notification warning" } }));
    advance(0.6 + 0.5 + 0.6 + 0.01);
    EXPECT_TRUE(indicators().empty());
    // The duration is shared by the whole process, and this test itself starts by requiring 1.5.
    HUDIndicatorConfiguration::setDuration(1.5);
}

} // namespace
