/*
 * Drives long press, pan, pinch and rotation recognisers with synthesised touches and checks their
 * states and values. Most tests attach a recogniser to area, move fingers through a TouchSession
 * and compare what the recorder saw. Tests that depend on timing move time on with advance between
 * touches, since duration and velocity come from it. The last test uses whole synthesised gestures
 * and a target of its own, ValueReader, to check the value that reaches an action method.
 */
#include "InputFixture.h"

#include <UIKit/UILongPressGestureRecognizer.h>
#include <UIKit/UIPanGestureRecognizer.h>
#include <UIKit/UIPinchGestureRecognizer.h>

#include <numbers>

using namespace InputTesting;
using S = UIGestureRecognizerState;

struct ContinuousGestureTests : InputFixture { };

namespace {

// Keeps the last scale or rotation its recogniser reported.
class ValueReader : public NSObject {
public:
    OBJC_CLASS_WITH_METHODS(ValueReader, NSObject)
    double value = 0;
    // Tries each type in turn; for any other recogniser the old value stays.
    void read(Ref<UIGestureRecognizer> recognizer)
    {
        if (auto pinch = cast<UIPinchGestureRecognizer>(recognizer))
            value = pinch->scale();
        else if (auto rotation = cast<UIRotationGestureRecognizer>(recognizer))
            value = rotation->rotation();
    }
};

void ValueReader::objcRegisterMethods(Class cls)
{
    // The name must match the selector the last test passes to its recognisers, or the action
    // would not find this method.
    objc::addMember<&ValueReader::read>(cls, "read:");
}

} // namespace

TEST_F(ContinuousGestureTests, LongPressBeginsOnlyAfterTheMinimumDurationOnTheClock)
{
    auto press = attach<UILongPressGestureRecognizer>(area);
    UITouchSynthesis::TouchSession session;
    auto finger = session.down({ 100, 300 });
    // 0.45 s and then 0.1 s more step across the default minimum of half a second.
    advance(0.45);
    EXPECT_TRUE(recorder->calls.empty());
    EXPECT_EQ(press->state(), S::possible);
    advance(0.1);
    ASSERT_EQ(recorder->states(), (std::vector<S> { S::began }));
    // Once the press has begun, a 30-point move is reported as changed and no longer makes it
    // fail.
    session.move(finger, { { 130, 300 } });
    session.up(finger);
    EXPECT_EQ(recorder->states(), (std::vector<S> { S::began, S::changed, S::ended }));
}

TEST_F(ContinuousGestureTests, LongPressFailsWhenLiftedEarlyOrMovedTooFar)
{
    auto press = attach<UILongPressGestureRecognizer>(area);
    UITouchSynthesis::press({ 100, 300 }, 0.3);
    // Waits well past the minimum to show that no late timer fires after the finger has gone.
    advance(1.0);
    EXPECT_TRUE(recorder->calls.empty()) << "lifted before the duration";

    UITouchSynthesis::TouchSession session;
    auto finger = session.down({ 100, 300 });
    session.move(finger, { { 100, 312 } }); // beyond the 10-point allowable movement
    advance(1.0);
    EXPECT_TRUE(recorder->calls.empty());
    session.up(finger);

    // The 1.0 s press would be long enough for the default but not for 1.5 s; the 1.6 s press is.
    // That finger never moves, so there is no changed state.
    press->setMinimumPressDuration(1.5);
    UITouchSynthesis::press({ 100, 300 }, 1.0);
    EXPECT_TRUE(recorder->calls.empty());
    UITouchSynthesis::press({ 100, 300 }, 1.6);
    EXPECT_EQ(recorder->states(), (std::vector<S> { S::began, S::ended }));
}

TEST_F(ContinuousGestureTests, PanTranslationFollowsTheFingerAndCanBeReset)
{
    auto pan = attach<UIPanGestureRecognizer>(area);
    UITouchSynthesis::TouchSession session;
    auto finger = session.down({ 100, 300 });
    session.move(finger, { { 105, 300 } });
    EXPECT_EQ(pan->state(), S::possible) << "under the 10-point hysteresis";
    advance(0.1);
    session.move(finger, { { 130, 340 } });
    ASSERT_EQ(pan->state(), S::began);
    EXPECT_EQ(pan->translationInView(area), CGPointMake(30, 40)) << "measured from the touch-down";

    // Makes (130, 340) the new zero point, so the move to (140, 335) reads as (10, -5).
    pan->setTranslation(CGPointZero, area.get());
    // Velocity is distance over time, so the clock has to move between the two touch positions.
    advance(0.1);
    session.move(finger, { { 140, 335 } });
    EXPECT_EQ(pan->translationInView(area), CGPointMake(10, -5));
    CGPoint velocity = pan->velocityInView(area);
    EXPECT_NEAR(velocity.x, 100, 1e-6) << "10 points in 0.1 s";
    EXPECT_NEAR(velocity.y, -50, 1e-6);
    session.up(finger);
    EXPECT_EQ(recorder->states(), (std::vector<S> { S::began, S::changed, S::ended }));
}

TEST_F(ContinuousGestureTests, PanTranslationIsInTheViewsOwnSpace)
{
    auto turned = make<UIView>(CGRectMake(100, 100, 200, 200));
    // A scale of 2 makes one point of this view cover two of area's, so the 40-point move is 20
    // here.
    turned->setTransform(CGAffineTransformMakeScale(2, 2));
    area->addSubview(turned);
    auto pan = attach<UIPanGestureRecognizer>(area);
    UITouchSynthesis::TouchSession session;
    auto finger = session.down({ 150, 300 });
    session.move(finger, { { 190, 300 } });
    EXPECT_EQ(pan->translationInView(area), CGPointMake(40, 0));
    EXPECT_EQ(pan->translationInView(turned), CGPointMake(20, 0)) << "half as far in a view scaled by 2";
    EXPECT_EQ(pan->translationInView(static_cast<UIView*>(nullptr)), CGPointMake(40, 0));
}

TEST_F(ContinuousGestureTests, PinchScaleAndRotationAngle)
{
    auto pinch = attach<UIPinchGestureRecognizer>(area);
    UITouchSynthesis::TouchSession session;
    // The fingers start 100 points apart and spread to 200, which gives a scale of 2.
    auto fingers = session.down({ { 150, 400 }, { 250, 400 } });
    session.move(fingers, { { 100, 400 }, { 300, 400 } });
    ASSERT_EQ(pinch->state(), S::began);
    EXPECT_NEAR(pinch->scale(), 2.0, 1e-9);
    pinch->setScale(1);
    session.move(fingers, { { 50, 400 }, { 350, 400 } });
    EXPECT_NEAR(pinch->scale(), 1.5, 1e-9) << "300 / 200 after the rebase";
    // Lifts the fingers before the recogniser is swapped, so the rotation starts with fresh
    // touches.
    session.upAll();

    area->removeGestureRecognizer(pinch);
    auto rotation = attach<UIRotationGestureRecognizer>(area);
    UITouchSynthesis::TouchSession turning;
    auto two = turning.down({ { 150, 400 }, { 250, 400 } });
    // The line from the first finger to the second turns from pointing right to pointing down. As
    // y grows downwards, that is a clockwise quarter turn, and the distance stays 100.
    turning.move(two, { { 200, 350 }, { 200, 450 } });
    ASSERT_EQ(rotation->state(), S::began);
    EXPECT_NEAR(rotation->rotation(), std::numbers::pi / 2, 1e-9) << "clockwise on screen is positive";
}

TEST_F(ContinuousGestureTests, SynthesisedPinchAndRotateReachTheirTargets)
{
    struct Case {
        const char* what;
        bool pinch;
        double amount;
        double expected;
    };
    const Case cases[] = {
        { "spread to twice the distance", true, 2.0, 2.0 },
        { "close to half", true, 0.5, 0.5 },
        { "turn a quarter anticlockwise", false, -std::numbers::pi / 2, -std::numbers::pi / 2 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new reader starts at 0, so a value left by the previous case can't make this one pass.
        auto reader = make<ValueReader>();
        Ref<UIGestureRecognizer> recognizer;
        if (c.pinch)
            recognizer = make<UIPinchGestureRecognizer>(reader, sel_registerName("read:"));
        else
            recognizer = make<UIRotationGestureRecognizer>(reader, sel_registerName("read:"));
        area->addGestureRecognizer(recognizer);
        if (c.pinch)
            UITouchSynthesis::pinch({ 200, 400 }, c.amount, 0.5);
        else
            UITouchSynthesis::rotate({ 200, 400 }, c.amount, 0.5);
        // The reader keeps only the last report, so this is the gesture's final value and not one
        // from halfway.
        EXPECT_NEAR(reader->value, c.expected, 1e-9);
        // Taken off again so that it doesn't also react to the next case's gesture.
        area->removeGestureRecognizer(recognizer);
    }
}
