// A scroll view under a finger: it follows the drag, coasts and comes to rest after a flick,
// stretches and springs back at its edges, stops under a new touch, animates offsets on the
// clock and leaves a sideways pan to the scroller that can take it.
#include "../UIKitFixture.h"

#include <UIKit/UIPanGestureRecognizer.h>
#include <UIKit/UIScrollView.h>
#include <UIKit/UITouchSynthesis.h>

#include <cmath>

using namespace UIKitTesting;

namespace {

// Keeps the callbacks in order in calls, but only counts the scroll callback, since its number
// depends on how many moves and frames a test makes and would swamp the list.
struct RecordingScrollDelegate : UIScrollViewDelegate {
    std::vector<std::string> calls;
    int scrolls = 0;
    // When set, it replaces the resting point proposed at the end of a drag; when empty, the
    // proposed target is left as it was.
    std::optional<CGPoint> forcedTarget;
    CGPoint endVelocity {};

    void scrollViewDidScroll(UIScrollView*) override { ++scrolls; }
    void scrollViewWillBeginDragging(UIScrollView*) override { calls.push_back("willBeginDragging"); }
    void scrollViewWillEndDragging(UIScrollView*, CGPoint velocity, CGPoint* target) override
    {
        calls.push_back("willEndDragging");
        endVelocity = velocity;
        if (forcedTarget)
            *target = *forcedTarget;
    }
    void scrollViewDidEndDragging(UIScrollView*, bool decelerate) override
    {
        calls.push_back(decelerate ? "didEndDragging decelerate" : "didEndDragging");
    }
    void scrollViewWillBeginDecelerating(UIScrollView*) override { calls.push_back("willBeginDecelerating"); }
    void scrollViewDidEndDecelerating(UIScrollView*) override { calls.push_back("didEndDecelerating"); }
    void scrollViewDidEndScrollingAnimation(UIScrollView*) override { calls.push_back("didEndScrollingAnimation"); }
};

struct ScrollViewTest : UIKitFixture {
    Ref<UIScrollView> scroll;
    Ref<RecordingScrollDelegate> delegate = std::make_shared<RecordingScrollDelegate>();

    void SetUp() override
    {
        UIKitFixture::SetUp();
        // 400 points tall, away from the safe area so no inset is added.
        scroll = make<UIScrollView>(CGRectMake(0, 200, 390, 400));
        // With 2000 points of content in a 400-point view, the furthest resting offset is 1600.
        // The widths are equal, so there is nothing to scroll sideways.
        scroll->setContentSize(CGSizeMake(390, 2000));
        scroll->setDelegate(delegate);
        root->view()->addSubview(scroll);
        settle();
    }
    void TearDown() override
    {
        scroll.reset();
        UIKitFixture::TearDown();
    }

    // Drags a finger through the points (window space), 0.05 s apart, then lifts it after
    // resting `rest` seconds on the last.
    static void dragThrough(const std::vector<CGPoint>& points, double step = 0.05, double rest = 0)
    {
        UITouchSynthesis::TouchSession touch;
        auto finger = touch.down(points.front());
        for (size_t i = 1; i < points.size(); ++i) {
            advance(step);
            touch.move(finger, { points[i] });
        }
        advance(rest);
        touch.up(finger);
    }
    // Runs the clock until the scroll view is still (at most `limit` seconds).
    void settleScrolling(double limit = 5)
    {
        for (double t = 0; t < limit && scroll->isScrollAnimating(); t += 1.0 / 60)
            advance(1.0 / 60);
        ASSERT_FALSE(scroll->isScrollAnimating()) << "still moving after " << limit << " s";
    }
};

TEST_F(ScrollViewTest, ContentFollowsTheFingerOnceThePanBegins)
{
    UITouchSynthesis::TouchSession touch;
    auto finger = touch.down(CGPointMake(195, 550));
    advance(0.05);
    touch.move(finger, { CGPointMake(195, 530) }); // the pan begins here
    EXPECT_TRUE(scroll->isDragging());
    for (double y : { 480.0, 380.0 }) {
        advance(0.05);
        touch.move(finger, { CGPointMake(195, y) });
    }
    // The first 20 points are used up in starting the pan. Only the way from 530 to 380 scrolls,
    // which gives 150.
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y, 150);
    EXPECT_DOUBLE_EQ(scroll->contentOffset().x, 0);
    // The content is laid out in content coordinates: the view's bounds moved, not its frame.
    EXPECT_EQ(scroll->frame(), CGRectMake(0, 200, 390, 400));
    EXPECT_EQ(scroll->bounds().origin, CGPointMake(0, 150));
    EXPECT_EQ(delegate->calls, std::vector<std::string> { "willBeginDragging" });
    // One scroll for each of the two moves after the pan began; the beginning itself moves
    // nothing.
    EXPECT_EQ(delegate->scrolls, 2);
}

TEST_F(ScrollViewTest, AFlickCoastsAboutHalfASecondOfItsSpeedAndComesToRest)
{
    // 40 points every 0.05 s: 800 points per second upwards.
    dragThrough({ { 195, 560 }, { 195, 520 }, { 195, 480 }, { 195, 440 }, { 195, 400 } });
    // The coasting distance is measured from the offset at the lift, so the part scrolled by the
    // finger does not count.
    CGFloat lifted = scroll->contentOffset().y;
    EXPECT_TRUE(scroll->isDecelerating());
    EXPECT_NEAR(delegate->endVelocity.y, 0.8, 1e-9); // points per millisecond
    advance(0.1);
    EXPECT_GT(scroll->contentOffset().y, lifted);
    settleScrolling();
    // 800 * 0.4995 is 399.6 points, and the 2 per cent tolerance allows about 8 points either way.
    EXPECT_NEAR(scroll->contentOffset().y - lifted, 800 * 0.4995, 800 * 0.4995 * 0.02);
    EXPECT_FALSE(scroll->isDecelerating());
    EXPECT_EQ(delegate->calls, (std::vector<std::string> { "willBeginDragging", "willEndDragging",
                                   "didEndDragging decelerate", "willBeginDecelerating", "didEndDecelerating" }));
}

// A real hand lifts a moment after its last move, with no move in between: that is still a
// flick at the speed of the last move; a finger that rested still before lifting is not.
TEST_F(ScrollViewTest, ALiftAMomentAfterTheLastMoveStillFlicks)
{
    const struct {
        double rest;
        bool flicks;
    } cases[] = { { 0.016, true }, { 0.09, true }, { 0.2, false } };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.rest);
        scroll->setContentOffset(CGPointZero);
        delegate->calls.clear();
        dragThrough({ { 195, 560 }, { 195, 520 }, { 195, 480 }, { 195, 440 }, { 195, 400 } }, 0.05, row.rest);
        EXPECT_EQ(scroll->isDecelerating(), row.flicks);
        EXPECT_NEAR(delegate->endVelocity.y, row.flicks ? 0.8 : 0, 1e-9);
        settleScrolling();
    }
}

TEST_F(ScrollViewTest, ASlowLiftDoesNotDecelerate)
{
    UITouchSynthesis::TouchSession touch;
    auto finger = touch.down(CGPointMake(195, 500));
    advance(0.05);
    touch.move(finger, { CGPointMake(195, 480) });
    // After a still second, the next move covers only 0.001 points, so the speed at the lift is
    // practically nothing and no coasting may start.
    advance(1);
    touch.move(finger, { CGPointMake(195, 479.999) });
    touch.up(finger);
    EXPECT_FALSE(scroll->isScrollAnimating());
    EXPECT_EQ(delegate->calls.back(), "didEndDragging");
}

TEST_F(ScrollViewTest, PullingPastAnEdgeStretchesThenSpringsBack)
{
    struct Case {
        const char* what;
        bool bounces;
        // The finger's start and end in window y. A downward drag pulls past the top edge, an
        // upward one past the bottom.
        CGFloat from, to;
        CGFloat restsAt;
    };
    const Case cases[] = {
        { "top edge, rubber band", true, 300, 500, 0 },
        { "bottom edge, rubber band", true, 500, 300, 1600 },
        { "top edge without bounce stops at the edge", false, 300, 500, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scroll->setBounces(c.bounces);
        // Each case starts exactly on the edge it tests, so all scrolling that follows goes beyond
        // it.
        scroll->setContentOffset(CGPointMake(0, c.restsAt));
        UITouchSynthesis::TouchSession touch;
        auto finger = touch.down(CGPointMake(195, c.from));
        advance(0.05);
        CGFloat direction = c.to > c.from ? 1 : -1;
        // A short first move of 10 points starts the pan; the remaining 190 of the 200 are what
        // can stretch the content.
        touch.move(finger, { CGPointMake(195, c.from + 10 * direction) });
        advance(0.05);
        touch.move(finger, { CGPointMake(195, c.to) });
        CGFloat beyond = std::abs(scroll->contentOffset().y - c.restsAt);
        if (c.bounces) {
            EXPECT_GT(beyond, 20);
            // Following the finger fully would give 190, so a smaller value shows the resistance
            // of the rubber band.
            EXPECT_LT(beyond, 190); // less than the finger moved
        } else {
            EXPECT_EQ(beyond, 0);
        }
        // Waiting and then moving by next to nothing removes the drag's speed, so what follows the
        // lift is the spring and not a flick.
        advance(1);
        touch.move(finger, { CGPointMake(195, c.to + 0.001) });
        touch.up(finger);
        settleScrolling();
        EXPECT_NEAR(scroll->contentOffset().y, c.restsAt, 1e-9);
    }
}

TEST_F(ScrollViewTest, AFlickIntoTheEndOvershootsAndRestsOnTheEdge)
{
    // Only 150 points short of the limit of 1600, so a flick of 60 points every 0.05 s, or 1200
    // points per second, runs into the end.
    scroll->setContentOffset(CGPointMake(0, 1450));
    dragThrough({ { 195, 560 }, { 195, 500 }, { 195, 440 }, { 195, 380 } });
    CGFloat furthest = 0;
    // Samples the offset on every frame, because the overshoot is over by the time the view rests.
    // The loop has no time limit and relies on the scroll coming to a stop.
    while (scroll->isScrollAnimating()) {
        advance(1.0 / 60);
        furthest = std::max(furthest, scroll->contentOffset().y);
    }
    EXPECT_GT(furthest, 1600);
    EXPECT_EQ(scroll->contentOffset().y, 1600);
    EXPECT_EQ(delegate->calls.back(), "didEndDecelerating");
}

TEST_F(ScrollViewTest, ATouchStopsACoastingScrollWhereItIs)
{
    dragThrough({ { 195, 560 }, { 195, 500 }, { 195, 440 }, { 195, 380 } });
    advance(0.1);
    // Without this the test would prove nothing: the view must still be coasting when the finger
    // lands.
    ASSERT_TRUE(scroll->isDecelerating());
    UITouchSynthesis::TouchSession touch;
    auto finger = touch.down(CGPointMake(195, 400));
    CGFloat caught = scroll->contentOffset().y;
    EXPECT_FALSE(scroll->isDecelerating());
    advance(0.5);
    EXPECT_EQ(scroll->contentOffset().y, caught);
    // Lifting a finger that never moved must not bring the earlier movement back.
    touch.up(finger);
    advance(0.5);
    EXPECT_EQ(scroll->contentOffset().y, caught);
}

TEST_F(ScrollViewTest, AnimatedOffsetEasesOnTheClock)
{
    scroll->setContentOffset(CGPointMake(0, 600), true);
    // An animated change leaves the offset alone until the clock moves.
    EXPECT_EQ(scroll->contentOffset().y, 0);
    advance(0.15);
    // The wide bounds show that the offset is under way at 0.15 s without fixing the exact easing
    // curve; by 0.35 s it must have arrived.
    EXPECT_GT(scroll->contentOffset().y, 100);
    EXPECT_LT(scroll->contentOffset().y, 500);
    advance(0.2);
    EXPECT_EQ(scroll->contentOffset().y, 600);
    EXPECT_EQ(delegate->calls, std::vector<std::string> { "didEndScrollingAnimation" });
}

TEST_F(ScrollViewTest, InsetsWidenTheRestingRange)
{
    scroll->setContentInset(UIEdgeInsetsMake(50, 0, 30, 0));
    EXPECT_EQ(scroll->minimumContentOffset(), CGPointMake(0, -50));
    // The bottom inset extends the range: 2000 + 30 - 400 = 1630.
    EXPECT_EQ(scroll->maximumContentOffset(), CGPointMake(0, 2000 + 30 - 400));
    // The content stays against the new top inset.
    EXPECT_EQ(scroll->contentOffset().y, -50);
    // Content smaller than the view still rests at the top.
    scroll->setContentSize(CGSizeMake(390, 100));
    // The same sum now gives 100 + 30 - 400 = -270, which lies below the minimum of -50, so the
    // maximum is held at the minimum.
    EXPECT_EQ(scroll->maximumContentOffset(), CGPointMake(0, -50));
    EXPECT_FALSE(scroll->canScrollVertically());
}

TEST_F(ScrollViewTest, TheSafeAreaIsAddedToTheInsetsAutomatically)
{
    // Covers the whole window, unlike the fixture's scroll view, and so meets the safe area of 47
    // points at the top and 34 at the bottom.
    auto full = make<UIScrollView>(CGRectMake(0, 0, 390, 844));
    root->view()->addSubview(full);
    EXPECT_EQ(full->adjustedContentInset(), UIEdgeInsetsMake(47, 0, 34, 0));
    full->setContentInsetAdjustmentBehavior(UIScrollViewContentInsetAdjustmentBehavior::never);
    EXPECT_EQ(full->adjustedContentInset(), UIEdgeInsetsZero);
}

TEST_F(ScrollViewTest, ScrolledContentIsHitWhereItIsShown)
{
    auto row = make<UIView>(CGRectMake(0, 500, 390, 44));
    scroll->addSubview(row);
    scroll->setContentOffset(CGPointMake(0, 450));
    // Content y 500 is now 50 points below the scroll view's top (window y 250).
    EXPECT_EQ(window->hitTest(CGPointMake(100, 260), nullptr), row);
    EXPECT_NE(window->hitTest(CGPointMake(100, 240), nullptr), row);
}

TEST_F(ScrollViewTest, PagingSnapsToTheNextPage)
{
    scroll->setPagingEnabled(true);
    // The finger travels only 60 points, far less than half a page, but at 400 points per second;
    // the view must still go on to the page boundary at 400.
    dragThrough({ { 195, 560 }, { 195, 540 }, { 195, 520 }, { 195, 500 } });
    settleScrolling();
    EXPECT_EQ(scroll->contentOffset().y, 400);
}

TEST_F(ScrollViewTest, TheDelegateMayMoveTheTarget)
{
    // At 400 points per second the flick alone would coast only about 200 points, so resting at
    // 1000 can only come from the delegate's target.
    delegate->forcedTarget = CGPointMake(0, 1000);
    dragThrough({ { 195, 560 }, { 195, 540 }, { 195, 520 }, { 195, 500 } });
    settleScrolling();
    EXPECT_EQ(scroll->contentOffset().y, 1000);
}

TEST_F(ScrollViewTest, ASidewaysPanIsLeftToTheScrollerThatCanTakeIt)
{
    // A vertical list inside a horizontal pager.
    auto pager = make<UIScrollView>(CGRectMake(0, 100, 390, 600));
    // Three pages wide but no taller than its frame, so the pager can move only sideways; the list
    // inside it can move only up and down.
    pager->setContentSize(CGSizeMake(390 * 3, 600));
    root->view()->addSubview(pager);
    auto list = make<UIScrollView>(CGRectMake(0, 0, 390, 600));
    list->setContentSize(CGSizeMake(390, 3000));
    pager->addSubview(list);
    settle();

    // The finger drifts down by a point at each step, and even that small vertical part must not
    // reach the list.
    dragThrough({ { 300, 400 }, { 280, 401 }, { 200, 402 }, { 100, 403 } }, 0.2);
    EXPECT_EQ(list->contentOffset().y, 0);
    EXPECT_GT(pager->contentOffset().x, 100);

    // Undoes the first drag, so that the final check on the pager measures the second one alone.
    pager->setContentOffset(CGPointZero);
    dragThrough({ { 200, 600 }, { 201, 580 }, { 202, 500 }, { 203, 400 } }, 0.2);
    EXPECT_GT(list->contentOffset().y, 100);
    EXPECT_EQ(pager->contentOffset().x, 0);
}

TEST_F(ScrollViewTest, TheIndicatorShowsWhileScrollingAndFadesAfter)
{
    dragThrough({ { 195, 560 }, { 195, 540 }, { 195, 520 }, { 195, 500 } });
    const auto& indicator = scroll->verticalScrollIndicator();
    ASSERT_TRUE(indicator);
    EXPECT_EQ(indicator->opacity(), 1);
    // 400 of 2000 points visible: a fifth of the track, at the trailing edge, in content space.
    CGRect f = indicator->frame();
    // The track is the view's 400 points less 6, and a fifth of the content is visible: 394 / 5 =
    // 78.8.
    EXPECT_NEAR(f.size.height, (400 - 6) / 5.0, 1e-6);
    EXPECT_EQ(CGRectGetMaxX(f), 390 - 3);
    // The indicator lies in content space, so it has to move along with the offset to stay in
    // view.
    EXPECT_GE(f.origin.y, scroll->contentOffset().y);
    EXPECT_EQ(scroll->horizontalScrollIndicator(), nullptr); // nothing to scroll sideways
    settleScrolling();
    // The fade comes after the movement has ended, so it needs time of its own beyond
    // settleScrolling().
    advance(1);
    EXPECT_EQ(indicator->opacity(), 0);
}

} // namespace
