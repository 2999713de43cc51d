// Dragging a shown indicator: the resisted offsets, the −10 rule on release, the timer firing
// during a drag, and a drag taken from the finger.
#include "IndicatorFixture.h"

using namespace IndicatorTesting;

namespace {

struct HUDIndicatorDragTest : IndicatorFixture {
    Ref<HUDIndicatorView> indicator;
    int completions = 0;

    // A top indicator, shown (its entrance over) for `duration` seconds more.
    void show(double duration = 3, HUDIndicatorPresentSide side = HUDIndicatorPresentSide::top)
    {
        indicator = make<HUDIndicatorView>("Saved", std::nullopt, HUDIndicatorIconPreset::done());
        indicator->presentSide = side;
        indicator->present(duration, HUDIndicatorHaptic::none, [this] { ++completions; });
        advance(0.61);
    }
    // Every completion runs while this fixture lives: a dismissed indicator's later timer
    // does nothing.
    void TearDown() override
    {
        if (indicator) {
            indicator->dismiss();
            advance(0.62);
        }
        indicator.reset();
        IndicatorFixture::TearDown();
    }
    CGFloat visible() const { return indicator->toPresentPosition(HUDIndicatorView::Position::visible).ty; }
    CGFloat hidden() const { return indicator->toPresentPosition(HUDIndicatorView::Position::hidden).ty; }
};

TEST_F(HUDIndicatorDragTest, FollowsTheFingerWithResistance)
{
    struct Row {
        const char* what;
        HUDIndicatorPresentSide side;
        CGFloat drag;   // points the finger moves down (negative: up)
        CGFloat moved;  // points the indicator moves down
    } rows[] = {
        { "top, down 100: √100", HUDIndicatorPresentSide::top, 100, 10 },
        { "top, down 4,900: capped at 60", HUDIndicatorPresentSide::top, 4900, 60 },
        { "top, up 30: follows", HUDIndicatorPresentSide::top, -30, -30 },
        { "bottom, down 30: follows", HUDIndicatorPresentSide::bottom, 30, 30 },
        { "bottom, up 400: −√400", HUDIndicatorPresentSide::bottom, -400, -20 },
        { "centre, down 400", HUDIndicatorPresentSide::center, 400, 20 },
        { "centre, up 400: no lower cap", HUDIndicatorPresentSide::center, -400, -20 },
        { "centre, down 4,900: capped", HUDIndicatorPresentSide::center, 4900, 60 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        show(5, row.side);
        CGPoint start = middle(*indicator);
        UITouchSynthesis::TouchSession finger(window.get());
        auto f = finger.down({ start });
        finger.move(f, { { start.x, start.y + row.drag } });
        EXPECT_NEAR(ty(*indicator), visible() + row.moved, 1e-9);
        finger.cancel(f);
        indicator->dismiss();
        advance(0.62);
        EXPECT_EQ(indicator->superview(), nullptr);
    }
}

TEST_F(HUDIndicatorDragTest, ReleasedMoreThanTenPointsUpItLeavesAtOnce)
{
    show();
    CGPoint start = middle(*indicator);
    UITouchSynthesis::drag(start, { start.x, start.y - 30 }, 0.2, 4, window.get());
    EXPECT_EQ(ty(*indicator), hidden());
    advance(0.65);
    // Hidden by the drag, then dismissed.
    advance(0.65);
    EXPECT_EQ(indicator->superview(), nullptr);
    EXPECT_EQ(completions, 1);
    advance(5); // past the timed dismissal
    EXPECT_EQ(completions, 1);
}

TEST_F(HUDIndicatorDragTest, ReleasedCloserItReturnsAndStaysUntilTheTimer)
{
    show(3);
    CGPoint start = middle(*indicator);
    // The pan begins after 10 points; coming back to 5 points above is a release at −5.
    UITouchSynthesis::TouchSession finger(window.get());
    auto f = finger.down({ start });
    finger.move(f, { { start.x, start.y + 20 } });
    finger.move(f, { { start.x, start.y - 5 } });
    EXPECT_EQ(ty(*indicator), visible() - 5);
    finger.up(f);
    EXPECT_EQ(ty(*indicator), visible());
    advance(2.0);
    EXPECT_EQ(indicator->superview(), window);
    advance(1.0 + 0.65);
    EXPECT_EQ(indicator->superview(), nullptr);
    EXPECT_EQ(completions, 1);
}

TEST_F(HUDIndicatorDragTest, TheTimerDuringADragHidesItOnReleaseWhateverTheDirection)
{
    show(1.0);
    CGPoint start = middle(*indicator);
    UITouchSynthesis::TouchSession finger(window.get());
    auto f = finger.down({ start });
    finger.move(f, { { start.x, start.y + 100 } });
    advance(2.0); // the timer fires at 1.0
    EXPECT_EQ(indicator->superview(), window);
    EXPECT_EQ(ty(*indicator), visible() + 10) << "nothing happens while the finger is down";
    finger.up(f);
    EXPECT_EQ(ty(*indicator), hidden());
    advance(1.25);
    EXPECT_EQ(indicator->superview(), nullptr);
    EXPECT_EQ(completions, 1);
}

TEST_F(HUDIndicatorDragTest, ACancelledDragEndsLikeARelease)
{
    show(1.0);
    CGPoint start = middle(*indicator);
    UITouchSynthesis::TouchSession finger(window.get());
    auto f = finger.down({ start });
    finger.move(f, { { start.x, start.y + 100 } });
    finger.cancel(f);
    EXPECT_EQ(ty(*indicator), visible()) << "back instead of stuck where the finger left it";
    advance(1.0 + 0.65); // the timer dismisses it: it is no longer taken for dragging
    EXPECT_EQ(indicator->superview(), nullptr);
    EXPECT_EQ(completions, 1);

    // Cancelled while pulled up past the rule: it leaves, as a release there would.
    show(3.0);
    start = middle(*indicator);
    UITouchSynthesis::TouchSession second(window.get());
    auto g = second.down({ start });
    second.move(g, { { start.x, start.y - 40 } });
    second.cancel(g);
    EXPECT_EQ(ty(*indicator), hidden());
    advance(1.25);
    EXPECT_EQ(indicator->superview(), nullptr);
    EXPECT_EQ(completions, 2);
}

} // namespace
