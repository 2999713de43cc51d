// Animations on the manual clock: presentation values follow the clock while model values change
// at once; curves, springs, repeats and fills; stops reported finished or not on the main loop.
#include <QuartzCore/CAGradientLayer.h>
#include <QuartzCore/CALayer.h>
#include <QuartzCore/CAShapeLayer.h>
#include <QuartzCore/CASpringAnimation.h>
#include <QuartzCore/CATransaction.h>

#include <Dispatch/Clock.h>
#include <Dispatch/Testing.h>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

namespace {

// A value of another type gives NaN, which compares unequal to everything and lies within no
// tolerance, so a wrong type fails the expectation instead of passing as some number.
double number(const CAValue& v)
{
    const double* d = std::get_if<double>(&v);
    return d ? *d : NAN;
}

// Gives the animated value while an animation applies and the model value otherwise, so one helper
// serves for both states.
double opacityNow(const CALayer& layer) { return number(layer.presentationValueForKeyPath("opacity")); }

// Builds the animation without adding it to a layer, so tests can still set its delegate, timing
// or completion. Without a curve it runs linearly: fade(1, 0, 2) is at 0.5 after one second.
Ref<CABasicAnimation> fade(double from, double to, double duration,
    std::optional<CAMediaTimingFunction> curve = std::nullopt)
{
    auto a = CABasicAnimation::animationWithKeyPath("opacity");
    a->setFromValue(from);
    a->setToValue(to);
    a->setDuration(duration);
    a->setTimingFunction(curve);
    return a;
}

// Records the stop reports of an animation.
struct Stops {
    // One entry for each report, so the size shows a stop that was reported twice and the value
    // shows how it ended.
    std::vector<bool> finished;
    // The returned function keeps a pointer to this object, so the Stops must stay alive and in
    // place until the last report has come in.
    CAAnimation::Completion recorder()
    {
        return [this](bool f) { finished.push_back(f); };
    }
};

TEST(Animation, LinearPresentationFollowsTheClockModelChangesAtOnce)
{
    auto layer = CALayer::layer();
    layer->setOpacity(0); // the model value is the end value at once
    layer->addAnimation(fade(1, 0, 2), "fade");
    // The model is already 0 while the presentation below still shows the starting value 1.
    EXPECT_EQ(layer->opacity(), 0);
    EXPECT_NEAR(opacityNow(*layer), 1, 1e-9);
    Clock::advance(1);
    EXPECT_NEAR(opacityNow(*layer), 0.5, 1e-9);
    // The layer's opacity is a float, hence a wider tolerance than for the double read by key
    // path.
    EXPECT_NEAR(layer->presentationLayer()->opacity(), 0.5, 1e-6);
    // 1.5 of 2 seconds have passed: 1 - 0.75 = 0.25.
    Clock::advance(0.5);
    EXPECT_NEAR(opacityNow(*layer), 0.25, 1e-9);
    // Advancing the clock also runs the work that falls due, so the removal has happened by the
    // next line without a separate turn of the loop.
    Clock::advance(0.5);
    EXPECT_FALSE(layer->hasAnimations()); // removed on completion: the model shows
    EXPECT_EQ(opacityNow(*layer), 0);
}

TEST(Animation, TimingCurves)
{
    auto at = [](const CAMediaTimingFunction& f, double x) { return f.valueAt(x); };
    EXPECT_NEAR(at(CAMediaTimingFunction::linear(), 0.3), 0.3, 1e-9);
    EXPECT_LT(at(CAMediaTimingFunction::easeIn(), 0.5), 0.5);
    EXPECT_GT(at(CAMediaTimingFunction::easeOut(), 0.5), 0.5);
    // easeInEaseOut is symmetric about the middle.
    for (double x : { 0.1, 0.25, 0.4 })
        EXPECT_NEAR(at(CAMediaTimingFunction::easeInEaseOut(), x) + at(CAMediaTimingFunction::easeInEaseOut(), 1 - x), 1, 1e-7);
    EXPECT_NEAR(at(CAMediaTimingFunction::easeInEaseOut(), 0.5), 0.5, 1e-7);
    // The default curve is the familiar "ease": about 0.802 half-way.
    EXPECT_NEAR(at(CAMediaTimingFunction::defaultCurve(), 0.5), 0.8024, 1e-3);
    // The ends are compared exactly: a curve that misses 0 or 1 by a little would make a visible
    // jump at the start or the end.
    EXPECT_EQ(at(CAMediaTimingFunction::easeOut(), 0), 0);
    EXPECT_EQ(at(CAMediaTimingFunction::easeOut(), 1), 1);
    EXPECT_EQ(CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseOut), CAMediaTimingFunction::easeOut());

    // Through a layer: ease-out runs ahead of linear half-way.
    auto layer = CALayer::layer();
    // From 0 to 1 in one second, the opacity equals the curve's own output, so the two can be
    // compared directly.
    layer->addAnimation(fade(0, 1, 1, CAMediaTimingFunction::easeOut()), "fade");
    Clock::advance(0.5);
    EXPECT_NEAR(opacityNow(*layer), at(CAMediaTimingFunction::easeOut(), 0.5), 1e-6); // opacity is a float
    layer->removeAllAnimations();
    // The removal has queued a stop report. Clock and main loop are shared by the tests, so it is
    // run here and not left for the next one.
    Dispatch::runUntilIdle();
}

TEST(Animation, StopReportedFinishedAtTheEnd)
{
    // Both callbacks write into one list, so the test sees their order as well as their arguments.
    struct Delegate : CAAnimationDelegate {
        std::vector<std::pair<std::string, bool>> events;
        void animationDidStart(CAAnimation*) override { events.emplace_back("start", true); }
        void animationDidStop(CAAnimation*, bool finished) override { events.emplace_back("stop", finished); }
    };
    auto delegate = std::make_shared<Delegate>();
    Stops stops;
    auto layer = CALayer::layer();
    auto a = fade(0, 1, 0.3);
    a->setDelegate(delegate);
    a->setCompletion(stops.recorder());
    layer->addAnimation(a, "fade");
    // Just short of the 0.3 s duration: nothing may be reported yet and the key must still be
    // there.
    Clock::advance(0.29);
    EXPECT_TRUE(stops.finished.empty());
    EXPECT_EQ(layer->animationKeys(), std::vector<std::string> { "fade" });
    Clock::advance(0.01);
    EXPECT_EQ(stops.finished, std::vector<bool> { true });
    EXPECT_EQ(delegate->events, (std::vector<std::pair<std::string, bool>> { { "start", true }, { "stop", true } }));
    EXPECT_EQ(layer->animationForKey("fade"), nullptr);
    // The animation left the layer when it finished, so there is nothing to remove here.
    layer->removeAllAnimations(); // after the stop: no second report
    Dispatch::runUntilIdle();
    EXPECT_EQ(stops.finished.size(), 1u);
}

TEST(Animation, StopReportedUnfinishedWhenRemovedOrReplaced)
{
    auto layer = CALayer::layer();
    // One recorder per way of ending, so a report sent to the wrong animation shows up.
    Stops removed, replaced, replacement, dropped;
    auto a = fade(0, 1, 1);
    a->setCompletion(removed.recorder());
    layer->addAnimation(a, "a");
    Clock::advance(0.2);
    // At 0.2 of 1 second the animation is still running, so its stop has to be reported as
    // unfinished.
    layer->removeAnimationForKey("a");
    EXPECT_TRUE(removed.finished.empty()); // reported on the main loop, not inside the call
    ASSERT_TRUE(Dispatch::runUntil([&] { return !removed.finished.empty(); }));
    EXPECT_EQ(removed.finished, std::vector<bool> { false });
    // The model opacity was never set, so this is the layer's default of 1 and not the 0.2 last
    // shown.
    EXPECT_EQ(opacityNow(*layer), 1); // model again

    auto b = fade(0, 1, 1);
    b->setCompletion(replaced.recorder());
    layer->addAnimation(b, "b");
    auto c = fade(1, 0, 1);
    c->setCompletion(replacement.recorder());
    // The same key is used again, so this ends b and leaves a single animation on the layer.
    layer->addAnimation(c, "b");
    ASSERT_TRUE(Dispatch::runUntil([&] { return !replaced.finished.empty(); }));
    EXPECT_EQ(replaced.finished, std::vector<bool> { false });
    EXPECT_EQ(layer->animationKeys().size(), 1u);
    // The replacement runs its full second from when it was added and so ends finished, unlike the
    // one it pushed out.
    Clock::advance(1);
    EXPECT_EQ(replacement.finished, std::vector<bool> { true });

    // The layer going away stops its animations unfinished.
    auto d = fade(0, 1, 5);
    d->setCompletion(dropped.recorder());
    layer->addAnimation(d, "d");
    // This drops the last reference while d still has five seconds to run; the report must arrive
    // although the layer no longer exists.
    layer.reset();
    ASSERT_TRUE(Dispatch::runUntil([&] { return !dropped.finished.empty(); }));
    EXPECT_EQ(dropped.finished, std::vector<bool> { false });
}

TEST(Animation, StoresACopy)
{
    auto layer = CALayer::layer();
    auto a = fade(0, 1, 1);
    layer->addAnimation(a, "fade");
    // Only the caller's object changes. If the layer shared it, the animation would run from 0 to
    // 0 and show 0 below, not 0.5.
    a->setToValue(0.0); // too late to matter
    Clock::advance(0.5);
    EXPECT_NEAR(opacityNow(*layer), 0.5, 1e-9);
    EXPECT_NE(layer->animationForKey("fade"), a);
    layer->removeAllAnimations();
    Dispatch::runUntilIdle();
}

TEST(Animation, BeginFromTheCurrentPresentationValue)
{
    // What UIKit's begin-from-current-state does: the new animation starts where the running
    // one is shown, not where the model is.
    auto layer = CALayer::layer();
    layer->setPosition({ 100, 0 });
    auto out = CABasicAnimation::animationWithKeyPath("position.x");
    out->setFromValue(0.0);
    out->setToValue(100.0);
    out->setDuration(1);
    layer->addAnimation(out, "position");
    Clock::advance(0.5);
    // The model jumps to its new end value, but the running animation still shows 50.
    layer->setPosition({ 0, 0 });
    auto back = CABasicAnimation::animationWithKeyPath("position.x");
    // Read before the next addAnimation, which replaces the running animation under the same key;
    // after that the value 50 could no longer be read.
    back->setFromValue(layer->presentationValueForKeyPath("position.x"));
    back->setToValue(0.0);
    back->setDuration(1);
    layer->addAnimation(back, "position");
    Clock::advance(0.5);
    // Half-way from 50 to 0. Starting from the model value would give 0 here.
    EXPECT_NEAR(layer->presentationLayer()->position().x, 25, 1e-9);

    // With only a toValue the start is resolved the same way when added.
    auto other = CALayer::layer();
    other->setOpacity(0.2);
    auto toOnly = CABasicAnimation::animationWithKeyPath("opacity");
    toOnly->setToValue(1.0);
    toOnly->setDuration(1);
    other->addAnimation(toOnly, "o");
    Clock::advance(0.5);
    // The start is the model's 0.2, so half-way is 0.2 + 0.8 / 2 = 0.6.
    EXPECT_NEAR(opacityNow(*other), 0.6, 1e-6);
    layer->removeAllAnimations();
    other->removeAllAnimations();
    Dispatch::runUntilIdle();
}

TEST(Animation, EndPointRulesAndAdditive)
{
    auto layer = CALayer::layer();
    layer->setBounds(CGRectMake(0, 0, 10, 10));
    auto by = CABasicAnimation::animationWithKeyPath("bounds.size.width");
    by->setFromValue(10.0);
    by->setByValue(30.0); // to = 40
    by->setDuration(1);
    layer->addAnimation(by, "by");
    auto nudge = CABasicAnimation::animationWithKeyPath("bounds.size.width");
    nudge->setFromValue(0.0);
    nudge->setToValue(4.0);
    // An additive animation adds its value to what the earlier one gives. The two need different
    // keys, or the second would replace the first.
    nudge->setAdditive(true);
    nudge->setDuration(1);
    layer->addAnimation(nudge, "nudge");
    Clock::advance(0.5);
    // Half-way from 10 to 40 is 25, and half-way from 0 to 4 adds 2. Without adding, the later
    // animation alone would show 2.
    EXPECT_NEAR(layer->presentationLayer()->bounds().size.width, 25 + 2, 1e-9);
    layer->removeAllAnimations();
    Dispatch::runUntilIdle();
}

TEST(Animation, DelayFillRepeatAndReverse)
{
    auto layer = CALayer::layer();
    auto delayed = fade(0.2, 0.6, 1);
    // The begin time is a point on the clock and not a delay, so the current time has to be added.
    delayed->setBeginTime(CACurrentMediaTime() + 1);
    layer->addAnimation(delayed, "d");
    EXPECT_EQ(opacityNow(*layer), 1); // not begun, no backwards fill: the model
    layer->removeAllAnimations();

    auto filled = fade(0.2, 0.6, 1);
    filled->setBeginTime(CACurrentMediaTime() + 1);
    filled->setFillMode(kCAFillModeBoth);
    // Both settings are needed to hold the end value: an animation removed on completion has
    // nothing left to fill with, and the model's 1 would show.
    filled->setRemovedOnCompletion(false);
    layer->addAnimation(filled, "f");
    EXPECT_NEAR(opacityNow(*layer), 0.2, 1e-6);
    // One second of waiting and one of running are over after 2 s, so at 3 s only the forwards
    // fill can give the value.
    Clock::advance(3);
    EXPECT_NEAR(opacityNow(*layer), 0.6, 1e-6); // held after the end
    EXPECT_TRUE(layer->animationForKey("f"));
    layer->removeAllAnimations();

    auto bounce = fade(0, 1, 1);
    bounce->setRepeatCount(2);
    bounce->setAutoreverses(true); // 0 → 1 → 0, twice: 4 s
    Stops stops;
    bounce->setCompletion(stops.recorder());
    layer->addAnimation(bounce, "b");
    Clock::advance(0.25);
    EXPECT_NEAR(opacityNow(*layer), 0.25, 1e-9);
    Clock::advance(1.5); // 1.75: on the way back
    // The first cycle falls from 1 at 1 s to 0 at 2 s, so at 1.75 s it shows 2 - 1.75 = 0.25.
    EXPECT_NEAR(opacityNow(*layer), 0.25, 1e-9);
    Clock::advance(0.5); // 2.25: second cycle, rising
    EXPECT_NEAR(opacityNow(*layer), 0.25, 1e-9);
    Clock::advance(1); // 3.25: second cycle, falling
    // 3.25 s is 1.25 s into the second cycle, a quarter of the way down from 1.
    EXPECT_NEAR(opacityNow(*layer), 0.75, 1e-9);
    EXPECT_TRUE(stops.finished.empty());
    // This completes the 4 s. One report covers all repeats; the end of the first cycle at 2 s
    // gave none.
    Clock::advance(0.75);
    EXPECT_EQ(stops.finished, std::vector<bool> { true });
    Dispatch::runUntilIdle();
}

TEST(Animation, SpringsOvershootSettleAndFitADuration)
{
    auto spring = CASpringAnimation::animationWithKeyPath("position.y");
    spring->setStiffness(200);
    spring->setDamping(5); // ζ ≈ 0.18: bouncy
    double peak = 0;
    for (double t = 0; t < 1; t += 0.01)
        peak = std::max(peak, spring->springProgressAt(t));
    EXPECT_GT(peak, 1.2);
    // The time after which the spring stays within a thousandth of its target. The two checks
    // below hold it from both sides: too short fails the loop, too long fails the look 0.3 s
    // earlier.
    double settle = spring->settlingDuration();
    EXPECT_GT(settle, 1);
    for (double t = settle; t < settle + 2; t += 0.01)
        EXPECT_NEAR(spring->springProgressAt(t), 1, 1e-3);
    EXPECT_GT(std::abs(spring->springProgressAt(settle - 0.3) - 1), 1e-3); // not settled early

    // UIKit's critically damped spring: no overshoot, settled by its duration.
    auto uikit = CASpringAnimation::animationWithKeyPath("position.y");
    uikit->configureForDuration(0.6, 1);
    EXPECT_NEAR(uikit->duration(), 0.6, 1e-12);
    EXPECT_NEAR(uikit->settlingDuration(), 0.6, 0.02);
    double previous = 0;
    for (double t = 0; t <= 0.6; t += 0.01) {
        double p = uikit->springProgressAt(t);
        // Progress may not fall between samples; the tiny allowance is for rounding only.
        EXPECT_GE(p + 1e-12, previous);
        EXPECT_LE(p, 1 + 1e-9);
        previous = p;
    }
    EXPECT_GT(uikit->springProgressAt(0.3), 0.8);

    // On a layer: the presentation follows the spring and ends at the model.
    auto layer = CALayer::layer();
    layer->setPosition({ 0, 100 });
    // The spring checked above is used again, so the layer can be compared with that same object's
    // progress function.
    uikit->setFromValue(0.0);
    uikit->setToValue(100.0);
    Stops stops;
    uikit->setCompletion(stops.recorder());
    layer->addAnimation(uikit, "spring");
    Clock::advance(0.1);
    EXPECT_NEAR(layer->presentationLayer()->position().y, 100 * uikit->springProgressAt(0.1), 1e-6);
    Clock::advance(0.5);
    EXPECT_EQ(stops.finished, std::vector<bool> { true });
    // Exact, because the spring has been removed and the model value itself is shown.
    EXPECT_EQ(layer->presentationLayer()->position().y, 100);
}

TEST(Animation, KeyPathsOfShapesTransformsAndColours)
{
    auto shape = CAShapeLayer::layer();
    auto stroke = CABasicAnimation::animationWithKeyPath("strokeEnd");
    stroke->setFromValue(0.0);
    stroke->setToValue(1.0);
    stroke->setDuration(0.25);
    stroke->setTimingFunction(CAMediaTimingFunction::easeInEaseOut());
    shape->addAnimation(stroke, "animation");
    Clock::advance(0.125);
    // presentationLayer is typed as a plain layer; the static cast relies on a shape layer's
    // presentation being a shape layer too.
    auto shown = std::static_pointer_cast<CAShapeLayer>(shape->presentationLayer());
    EXPECT_NEAR(shown->strokeEnd(), 0.5, 1e-6);
    // The line width is not animated, so asking for its presentation value gives the model's value
    // unchanged.
    EXPECT_EQ(shown->modelLayer().presentationValueForKeyPath("lineWidth"), CAValue(1.0));

    auto ring = CALayer::layer();
    ring->setAffineTransform(CGAffineTransformMakeScale(1.352, 1.352));
    auto grow = CABasicAnimation::animationWithKeyPath("transform");
    grow->setFromValue(CATransform3DIdentity);
    grow->setToValue(ring->transform());
    grow->setDuration(0.2);
    ring->addAnimation(grow, "grow");
    auto tint = CABasicAnimation::animationWithKeyPath("backgroundColor");
    tint->setFromValue(CGColorCreateSRGB(1, 0, 0, 1));
    tint->setToValue(CGColorCreateSRGB(0, 0, 1, 1));
    tint->setDuration(0.2);
    ring->addAnimation(tint, "tint");
    Clock::advance(0.1);
    auto p = ring->presentationLayer();
    // Half-way between scales 1 and 1.352 is 2.352 / 2 = 1.176. The derived path transform.scale
    // must agree with the matrix.
    EXPECT_NEAR(p->affineTransform().a, 1.176, 1e-9);
    EXPECT_NEAR(number(p->valueForKeyPath("transform.scale")), 1.176, 1e-9);
    EXPECT_NEAR(p->backgroundColor().red, 0.5, 1e-9);
    EXPECT_NEAR(p->backgroundColor().blue, 0.5, 1e-9);
    Clock::advance(0.2);
    Dispatch::runUntilIdle();
}

TEST(Animation, GroupsRunChildrenOnTheirOwnTimeLine)
{
    auto layer = CALayer::layer();
    auto first = fade(0, 1, 1);
    auto second = CABasicAnimation::animationWithKeyPath("cornerRadius");
    second->setFromValue(0.0);
    second->setToValue(10.0);
    second->setDuration(1);
    second->setBeginTime(1); // relative to the group
    auto group = CAAnimationGroup::animation();
    group->setAnimations({ first, second });
    group->setDuration(2);
    Stops stops;
    group->setCompletion(stops.recorder());
    layer->addAnimation(group, "group");
    Clock::advance(0.5);
    EXPECT_NEAR(opacityNow(*layer), 0.5, 1e-9);
    EXPECT_EQ(layer->presentationLayer()->cornerRadius(), 0); // the model: the child has not begun
    Clock::advance(1);
    // 1.5 s into the group the child has run for 0.5 s of its own second, so the radius is half of
    // 10.
    EXPECT_NEAR(layer->presentationLayer()->cornerRadius(), 5, 1e-9);
    EXPECT_NEAR(opacityNow(*layer), 1, 1e-9); // ended inside the group and is held
    // The group's own duration of 2 s decides when it reports; the children ending inside it add
    // no report to this recorder.
    Clock::advance(0.5);
    EXPECT_EQ(stops.finished, std::vector<bool> { true });
}

TEST(Transaction, CompletionWaitsForEveryAnimationAdded)
{
    auto layer = CALayer::layer();
    int completions = 0;
    CATransaction::begin();
    // Set inside the open transaction and before the animations are added, so that both of them
    // count towards it.
    CATransaction::setCompletionBlock([&] { ++completions; });
    layer->addAnimation(fade(0, 1, 0.5), "short");
    layer->addAnimation(fade(0, 1, 1), "long");
    CATransaction::commit();
    // The short animation is over and the long one still has 0.4 s to run, so the block must wait.
    Clock::advance(0.6);
    EXPECT_EQ(completions, 0);
    Clock::advance(0.4);
    EXPECT_EQ(completions, 1);

    // With nothing to wait for it still runs later, on the main loop.
    CATransaction::begin();
    CATransaction::setCompletionBlock([&] { ++completions; });
    CATransaction::commit();
    // Still 1 directly after commit: the block is not called from inside it.
    EXPECT_EQ(completions, 1);
    ASSERT_TRUE(Dispatch::runUntil([&] { return completions == 2; }));

    // Removal counts as stopping.
    CATransaction::begin();
    CATransaction::setCompletionBlock([&] { ++completions; });
    layer->addAnimation(fade(0, 1, 10), "endless");
    CATransaction::commit();
    // Taken away after the commit and without moving the clock, so only the removal can let the
    // block run.
    layer->removeAnimationForKey("endless");
    ASSERT_TRUE(Dispatch::runUntil([&] { return completions == 3; }));
    CATransaction::commit(); // unbalanced: ignored
}

} // namespace
