/*
 * Checks block animations by comparing the model value, which changes at once, with the
 * presentation value, which moves with the test clock. Each test changes a view inside
 * animateWithDuration, advances the clock by a chosen amount and reads the presentation layer.
 * Finish counts completion calls and keeps the last flag, which shows whether an animation ran to
 * its end or was replaced. Completions arrive on a later loop turn, so settle() or advance() has
 * to run before they are checked.
 */
#include "UIKitFixture.h"

#include <QuartzCore/CALayer.h>

using namespace UIKitTesting;

namespace {

struct Finish {
    int calls = 0;
    bool finished = false;
    // The returned callback holds a pointer to this object, so the object must stay in place and
    // outlive the animation.
    UIView::Completion completion()
    {
        return [this](bool value) {
            ++calls;
            finished = value;
        };
    }
};

// Gives the centre as currently shown, where view.center() would already give the target.
CGPoint presentedCenter(const UIView& view)
{
    return view.layer()->presentationLayer()->position();
}

} // namespace

TEST_F(UIKitFixture, PropertyChangesInABlockAnimateFromTheOldValue)
{
    auto view = make<UIView>(CGRectMake(0, 0, 100, 100));
    root->view()->addSubview(view);
    Finish finish;
    UIView::animateWithDuration(1.0, 0, UIViewAnimationOptionCurveLinear,
        [&] {
            view->setCenter({ 150, 50 });
            view->setAlpha(0);
            view->setBackgroundColor(UIColor::colorWithRed(1, 0, 0, 1));
        },
        finish.completion());
    EXPECT_EQ(view->center(), CGPointMake(150, 50)) << "the model changes at once";
    advance(0.5);
    // The centre started at x = 50, so halfway it is 50 + 0.5 * 100 = 100.
    EXPECT_NEAR(presentedCenter(*view).x, 100, 1e-6);
    EXPECT_NEAR(view->layer()->presentationLayer()->opacity(), 0.5, 1e-6);
    // The view had no background, so red rises from 0 to 1 and is at 0.5 here.
    EXPECT_NEAR(view->layer()->presentationLayer()->backgroundColor().red, 0.5, 1e-6);
    EXPECT_EQ(finish.calls, 0);
    advance(0.5);
    EXPECT_EQ(finish.calls, 1);
    EXPECT_TRUE(finish.finished);
    EXPECT_EQ(presentedCenter(*view), CGPointMake(150, 50));
    advance(1);
    EXPECT_EQ(finish.calls, 1) << "once";
}

TEST_F(UIKitFixture, CurvesShapeTheMidpoint)
{
    struct Row {
        const char* what;
        UIViewAnimationOptions options;
        bool belowHalf;
    } rows[] = {
        { "ease in starts slowly", UIViewAnimationOptionCurveEaseIn, true },
        { "ease out starts fast", UIViewAnimationOptionCurveEaseOut, false },
    };
    for (auto& row : rows) {
        SCOPED_TRACE(row.what);
        auto view = make<UIView>(CGRectMake(0, 0, 10, 10));
        root->view()->addSubview(view);
        UIView::animateWithDuration(1.0, 0, row.options, [&] { view->setCenter({ 105, 5 }); }, nullptr);
        advance(0.3);
        double x = presentedCenter(*view).x;
        // A linear curve would stand at 5 + 0.3 * 100 = 35 after 0.3 s; ease in must be below that
        // and ease out must not.
        EXPECT_EQ(x < 5 + 0.3 * 100, row.belowHalf) << x;
        advance(1);
    }
}

TEST_F(UIKitFixture, InterruptedAnimationsCompleteUnfinished)
{
    auto view = make<UIView>(CGRectMake(0, 0, 100, 100));
    root->view()->addSubview(view);
    Finish first, second, third;
    UIView::animateWithDuration(1.0, 0, UIViewAnimationOptionCurveLinear, [&] { view->setCenter({ 250, 50 }); }, first.completion());
    advance(0.5);
    // Replaced by a new animation of the same property, from the old target (no current state).
    UIView::animateWithDuration(1.0, 0, UIViewAnimationOptionCurveLinear, [&] { view->setCenter({ 50, 50 }); }, second.completion());
    settle();
    EXPECT_EQ(first.calls, 1);
    EXPECT_FALSE(first.finished);
    // The clock has not moved since the replacement, so the view shows its starting point. That is
    // 250, the first animation's target, and not the 150 that was on screen when it was cut off.
    EXPECT_NEAR(presentedCenter(*view).x, 250, 1e-6);

    // Set again outside a block: the animation stops, the model shows.
    view->setCenter({ 10, 10 });
    settle();
    // A plain assignment also ends the running animation, and its completion reports unfinished.
    EXPECT_EQ(second.calls, 1);
    EXPECT_FALSE(second.finished);
    EXPECT_EQ(presentedCenter(*view), CGPointMake(10, 10));

    // Nothing animatable changed: completes on the next turn, finished.
    UIView::animateWithDuration(1.0, [&] { view->setCenter({ 10, 10 }); }, third.completion());
    // The centre is already (10, 10), so there is nothing to run for the given second. The
    // completion still waits for a loop turn and is not called from within animateWithDuration.
    EXPECT_EQ(third.calls, 0);
    settle();
    EXPECT_EQ(third.calls, 1);
    EXPECT_TRUE(third.finished);
}

TEST_F(UIKitFixture, BeginFromCurrentStateStartsAtThePresentationValue)
{
    auto view = make<UIView>(CGRectMake(0, 0, 100, 100)); // centre (50, 50)
    root->view()->addSubview(view);
    UIView::animateWithDuration(1.0, 0, UIViewAnimationOptionCurveLinear, [&] { view->setCenter({ 250, 50 }); }, nullptr);
    advance(0.5); // shown at 150
    UIView::animateWithDuration(1.0, 0, UIViewAnimationOptionCurveLinear | UIViewAnimationOptionBeginFromCurrentState,
        [&] { view->setCenter({ 50, 50 }); }, nullptr);
    // Without the flag this would jump to 250, the old target.
    EXPECT_NEAR(presentedCenter(*view).x, 150, 1e-6);
    advance(0.5);
    // Halfway from 150 to 50.
    EXPECT_NEAR(presentedCenter(*view).x, 100, 1e-6);
    advance(1);
}

TEST_F(UIKitFixture, ZeroDurationAppliesAtOnceAndCompletesNextTurn)
{
    auto view = make<UIView>(CGRectMake(0, 0, 100, 100));
    root->view()->addSubview(view);
    Finish finish;
    UIView::animateWithDuration(0, [&] { view->setAlpha(0.25); }, finish.completion());
    // No animation is added for a zero duration, so the presentation value equals the model at
    // once; the completion alone is deferred.
    EXPECT_FALSE(view->layer()->hasAnimations());
    EXPECT_NEAR(view->layer()->presentationLayer()->opacity(), 0.25, 1e-6);
    EXPECT_EQ(finish.calls, 0);
    settle();
    EXPECT_EQ(finish.calls, 1);
    EXPECT_TRUE(finish.finished);
}

TEST_F(UIKitFixture, DelaysSpringsAndTouchBlocking)
{
    auto view = make<UIView>(CGRectMake(0, 100, 100, 100));
    root->view()->addSubview(view);
    Finish finish;
    // Lasts 0.5 s after a 0.5 s delay, with damping 0.6 and no initial velocity, so it ends at 1.0
    // s. The checks below fall at 0.25 s (in the delay), 0.75 s (under way) and 1.0 s (done).
    UIView::animateWithDuration(0.5, 0.5, 0.6, 0, 0, [&] { view->setTransform(CGAffineTransformMakeScale(2, 2)); }, finish.completion());
    advance(0.25);
    EXPECT_EQ(view->layer()->presentationLayer()->affineTransform(), CGAffineTransformIdentity) << "still in its delay";
    // The point is the view's centre, inside it at either scale, so a miss is due to the animation
    // and not to the geometry. The touch falls through to the root view, even during the delay.
    EXPECT_EQ(window->hitTest({ 50, 150 }, nullptr), root->view()) << "animating views take no touches";
    advance(0.5);
    EXPECT_EQ(finish.calls, 0);
    advance(0.25);
    EXPECT_EQ(finish.calls, 1);
    EXPECT_TRUE(finish.finished);
    EXPECT_EQ(view->layer()->presentationLayer()->affineTransform(), CGAffineTransformMakeScale(2, 2));
    EXPECT_EQ(window->hitTest({ 50, 150 }, nullptr), view);

    UIView::animateWithDuration(1, 0, UIViewAnimationOptionAllowUserInteraction, [&] { view->setAlpha(0.5); }, nullptr);
    // With this option the view takes touches while it animates.
    EXPECT_EQ(window->hitTest({ 50, 150 }, nullptr), view);
    advance(1);
}
