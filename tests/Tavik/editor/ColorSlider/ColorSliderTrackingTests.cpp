// Picking colours with a finger: the colour under a touch on the bar, dragging off the bar to
// the container's corners, a grey that stays grey, the control events in order, the marker's
// states and where it stands, and the haptic ticks of the state table.
#include "ColorSliderFixture.h"

using namespace ColorSliderTesting;
using UITouchSynthesis::TouchSession;

namespace {

// The default tolerance suits expected values rounded to three or four decimals. Callers pass
// 1e-12 where the value is exact but for floating-point rounding, and 0 to demand equality.
void expectColor(const HSBColor& actual, const HSBColor& expected, double tolerance = 5e-4)
{
    EXPECT_NEAR(actual.hue, expected.hue, tolerance);
    EXPECT_NEAR(actual.saturation, expected.saturation, tolerance);
    EXPECT_NEAR(actual.brightness, expected.brightness, tolerance);
}

// The uniform scale and the translation of a transform without rotation.
struct ScaleAndShift {
    CGFloat scale;
    CGPoint shift;
};
// Checks that the transform is free of rotation and skew and scales both axes alike; only then
// does `a` stand for the whole scale.
ScaleAndShift parts(const CGAffineTransform& t)
{
    EXPECT_EQ(t.b, 0);
    EXPECT_EQ(t.c, 0);
    EXPECT_EQ(t.a, t.d);
    return { t.a, { t.tx, t.ty } };
}

void expectPoint(CGPoint actual, CGPoint expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
}

using ColorSliderTracking = ColorSliderFixture;

} // namespace

TEST_F(ColorSliderTracking, ATapPicksTheColourUnderTheFinger)
{
    struct Case {
        const char* what;
        CGPoint at;
        HSBColor expected;
    } cases[] {
        { "the very top: white", onBar(0), { 1, 0, 1 } },
        { "the very bottom: black", { 350, 516.99 }, { 0, 1, 0 } },
        { "the white band", onBar(0.075), { 0.483, 0.478, 1 } },
        { "the spectrum", onBar(0.4), { 0.357, 1, 1 } },
        { "the black band", onBar(0.92), { 0.5045, 1, 0.5096 } },
        { "above the bar, inside the touch area", { 350, 320 }, { 1, 0, 1 } },
        { "below the bar, inside the touch area", { 350, 525 }, { 0, 1, 0 } },
        { "beside the bar, inside the touch area", { 331, 403 }, { 0.357, 1, 1 } },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        recorder->take();
        UITouchSynthesis::tap(row.at);
        // In the spectrum the hue is (0.4 - 0.15) / 0.7 = 0.357. In the white band the saturation
        // is 0.075 / 0.157 = 0.478, and in the black band the brightness is 0.08 / 0.157 = 0.5096.
        // At y 516.99 a brightness of about 0.0003 remains, which the tolerance absorbs. Touches
        // beside the bar use only their position along it.
        expectColor(slider->internalColor(), row.expected);
        EXPECT_EQ(slider->color().CGColor(), slider->internalColor().toUIColor().CGColor());
        EXPECT_EQ(recorder->take(), (std::vector<std::string> { "touchDown", "valueChanged", "touchUpInside" }));
    }
}

// Off the control, saturation is x / 390 and brightness is 1 - y / 844, both clamped to 0...1. For
// (97.5, 633) that is 0.25 and 1 - 0.75 = 0.25.
TEST_F(ColorSliderTracking, DraggingOffTheBarKeepsTheHueAndTakesSaturationAndBrightnessFromTheContainer)
{
    struct Case {
        const char* what;
        CGPoint to;
        double saturation, brightness;
    } cases[] {
        { "top-left corner of the container", { 0, 0 }, 0, 1 },
        { "bottom-right corner", { 390, 844 }, 1, 0 },
        { "a quarter across, a quarter up", { 97.5, 633 }, 0.25, 0.25 },
        { "beyond the container: clamped", { 500, -40 }, 1, 1 },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        // A new touch per row, starting on the bar, gives each row hue 0.357 and full saturation
        // again; without it a row would inherit the saturation 0 of the first one.
        TouchSession finger(window.get());
        auto f = finger.down(onBar(0.4));
        // Read back rather than computed, so that the checks after the move can demand the same
        // hue to within 1e-12.
        double hue = slider->internalColor().hue;
        EXPECT_NEAR(hue, 0.357, 5e-4);
        finger.move(f, { row.to });
        expectColor(slider->internalColor(), { hue, row.saturation, row.brightness }, 1e-12);
        EXPECT_EQ(marker->colorView()->backgroundColor()->CGColor(), slider->color().CGColor()) << "the marker shows the colour";
        finger.up(f);
        // Lifting the finger must not pick a colour again.
        expectColor(slider->internalColor(), { hue, row.saturation, row.brightness }, 1e-12);
    }
}

TEST_F(ColorSliderTracking, AGreyStaysGreyOffTheBar)
{
    TouchSession finger(window.get());
    // This start decides the rest of the touch: with saturation 0 the horizontal position is
    // ignored. At x 390 a coloured start would give saturation 1; here only brightness follows, 1
    // - 211 / 844 = 0.75.
    auto f = finger.down(onBar(0)); // white: saturation 0
    finger.move(f, { { 390, 211 } }); // right edge, three quarters up
    expectColor(slider->internalColor(), { 1, 0, 0.75 }, 1e-12);
    finger.move(f, { { 390, 844 } });
    expectColor(slider->internalColor(), { 1, 0, 0 }, 1e-12);
    finger.up(f);
}

TEST_F(ColorSliderTracking, AHorizontalSliderTakesSaturationFromHeightAndBrightnessFromWidth)
{
    auto bar = make<ColorSlider>(COrientation::horizontal, nullptr);
    container->addSubview(bar);
    bar->setFrame(CGRectMake(100, 600, 190, 15));
    container->layoutIfNeeded();
    TouchSession finger(window.get());
    auto f = finger.down({ 100 + 190 * 0.4, 607 });
    expectColor(bar->internalColor(), { 0.357, 1, 1 });
    // Compared with a vertical slider the axes trade places: saturation is 1 - 211 / 844 = 0.75
    // and brightness is 292.5 / 390 = 0.75.
    finger.move(f, { { 292.5, 211 } }); // three quarters across, three quarters up
    // The hue is compared with itself, so this line is about saturation and brightness.
    expectColor(bar->internalColor(), { bar->internalColor().hue, 0.75, 0.75 }, 1e-12);
    finger.move(f, { { 0, 844 } });
    EXPECT_EQ(bar->internalColor().saturation, 0);
    EXPECT_EQ(bar->internalColor().brightness, 0);
    finger.up(f);
}

TEST_F(ColorSliderTracking, ControlEventsFollowTheTouch)
{
    // Along the bar, lifted on it.
    UITouchSynthesis::drag(onBar(0.1), onBar(0.6), 0.2, 3);
    // One value change for the touch down and one for each of the three moves; the lift adds none.
    // No "other" appears, so the slider sends no drag events such as drag-inside.
    EXPECT_EQ(recorder->take(), (std::vector<std::string> { "touchDown", "valueChanged", "valueChanged", "valueChanged", "valueChanged", "touchUpInside" }));

    // Off the bar and lifted there: no value change on the lift.
    UITouchSynthesis::drag(onBar(0.5), { 20, 700 }, 0.2, 2);
    EXPECT_EQ(recorder->take(), (std::vector<std::string> { "touchDown", "valueChanged", "valueChanged", "valueChanged", "touchUpOutside" }));

    // Cancelled: colour and marker stay as they were.
    {
        TouchSession finger(window.get());
        auto f = finger.down(onBar(0.4));
        finger.move(f, { { 20, 700 } });
        // Taken after the move off the bar, so the comparison isolates what the cancel does.
        HSBColor before = slider->internalColor();
        CGAffineTransform markerBefore = marker->transform();
        finger.cancel(f);
        EXPECT_EQ(slider->internalColor(), before);
        EXPECT_EQ(marker->transform(), markerBefore);
        // A cancel does not put the marker to rest: it keeps the held state, unlike a lift.
        EXPECT_EQ(marker->lastState(), PreviewState::activeFixed);
    }
    EXPECT_EQ(recorder->take(), (std::vector<std::string> { "touchDown", "valueChanged", "valueChanged", "touchCancel" }));

    // Writing the colour.
    slider->setColor(UIColor::blueColor());
    // A write from code notifies too, whereas platform controls such as UISlider stay silent. A
    // target that writes the colour back on this event would be called again.
    EXPECT_EQ(recorder->take(), (std::vector<std::string> { "valueChanged" }));
    expectColor(slider->internalColor(), { 2.0 / 3, 1, 1 }, 1e-12);
}

TEST_F(ColorSliderTracking, ATargetAddedBeforeTheFirstColourHearsTheWrite)
{
    auto fresh = make<ColorSlider>(COrientation::vertical, DefaultPreviewView::Side::left);
    // A new slider starts as pure red, before a colour is written or a layout has run.
    expectColor(fresh->internalColor(), { 0, 1, 1 }, 0);
    auto listener = make<EventRecorder>();
    listener->listen(*fresh);
    fresh->setColor(UIColor::whiteColor());
    EXPECT_EQ(listener->take(), (std::vector<std::string> { "valueChanged" }));
    EXPECT_EQ(fresh->color().CGColor(), UIColor::whiteColor().CGColor());
}

TEST_F(ColorSliderTracking, TheMarkerStandsOutBesideTheFingerAndStaysOnTheBarOnceTheFingerLeft)
{
    TouchSession finger(window.get());
    auto f = finger.down(onBar(0.4));
    // Out to the left at 1.6 times, following the finger.
    auto active = parts(marker->transform());
    EXPECT_DOUBLE_EQ(active.scale, 1.6);
    // If the shift were scaled along with the marker, it would be 1.6 * -50 = -80.
    EXPECT_EQ(active.shift, CGPointMake(-50, 0)) << "the offset is not scaled";
    // The centre is on the bar at 0.4 * 190 = 76. The sideways distance lives in the transform
    // alone, so moving the finger changes the centre and leaves the offset untouched.
    expectPoint(marker->center(), CGPointMake(7.5, 76));
    EXPECT_EQ(marker->colorView()->layer()->borderWidth(), 1);
    EXPECT_EQ(marker->colorView()->backgroundColor()->CGColor(), slider->color().CGColor());
    finger.move(f, { onBar(0.7) });
    expectPoint(marker->center(), CGPointMake(7.5, 133));

    // Off the control: back on the bar at 1.2 times, where it was.
    finger.move(f, { { 200, 700 } });
    auto fixed = parts(marker->transform());
    EXPECT_DOUBLE_EQ(fixed.scale, 1.2);
    EXPECT_EQ(fixed.shift, CGPointZero);
    // The centre stays at the last position on the bar, 0.7 * 190 = 133; the finger's y of 700 has
    // no effect on it.
    expectPoint(marker->center(), CGPointMake(7.5, 133));

    // Back on the bar: it follows the finger along the bar but stays held.
    finger.move(f, { onBar(0.2) });
    expectPoint(marker->center(), CGPointMake(7.5, 38));
    // Once the finger has left, the same touch does not return the marker to the active state;
    // that takes a new touch.
    EXPECT_DOUBLE_EQ(marker->transform().a, 1.2);
    EXPECT_EQ(marker->lastState(), PreviewState::activeFixed);

    // Lifted: natural size, no border.
    finger.up(f);
    EXPECT_EQ(marker->transform(), CGAffineTransformIdentity);
    EXPECT_EQ(marker->colorView()->layer()->borderWidth(), 0);
    EXPECT_EQ(marker->lastState(), PreviewState::inactive);
}

// A touch down makes the marker active without a tick. Leaving the control makes it activeFixed
// with a medium tick, and lifting from there makes it inactive with a light one. A second move
// outside changes no state and adds no tick. Lifting straight from active is silent, and a cancel
// keeps the state, so its light tick is missing.
TEST_F(ColorSliderTracking, HapticsFollowTheStateTable)
{
    struct Case {
        const char* what;
        std::function<void(TouchSession&)> gesture;
        std::vector<std::string> expected;
    } cases[] {
        { "tap on the bar", [](TouchSession& s) { auto f = s.down(onBar(0.3)); s.up(f); }, {} },
        { "drag along the bar", [](TouchSession& s) { auto f = s.down(onBar(0.3)); s.move(f, { onBar(0.8) }); s.up(f); }, {} },
        { "leave and lift outside",
            [](TouchSession& s) { auto f = s.down(onBar(0.3)); s.move(f, { { 100, 300 } }); s.move(f, { { 90, 200 } }); s.up(f); },
            { "impact medium", "impact light" } },
        { "leave, come back and lift on the bar",
            [](TouchSession& s) { auto f = s.down(onBar(0.3)); s.move(f, { { 100, 300 } }); s.move(f, { onBar(0.5) }); s.up(f); },
            { "impact medium", "impact light" } },
        { "leave and get cancelled",
            [](TouchSession& s) { auto f = s.down(onBar(0.3)); s.move(f, { { 100, 300 } }); s.cancel(f); },
            { "impact medium" } },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        DeviceLog::clear();
        {
            TouchSession session(window.get());
            row.gesture(session);
        }
        EXPECT_EQ(haptics(), row.expected);
        // Longer than the marker's 0.15-second animation, so the next row starts with it finished.
        advance(0.2);
    }
}

TEST_F(ColorSliderTracking, WritingTheColourWhileHeldSettlesTheMarkerWithALightTick)
{
    {
        TouchSession finger(window.get());
        auto f = finger.down(onBar(0.3));
        finger.move(f, { { 100, 300 } });
        // Writing the colour sends the marker to inactive although the finger is still down. The
        // medium tick came from leaving the control, the light one from this change.
        slider->setColor(UIColor::greenColor());
        EXPECT_EQ(haptics(), (std::vector<std::string> { "impact medium", "impact light" }));
        EXPECT_EQ(marker->lastState(), PreviewState::inactive);
        EXPECT_EQ(marker->transform(), CGAffineTransformIdentity);
        finger.cancel(f);
    }
    // Drops the two ticks from the first half, so the check below sees only the second touch.
    DeviceLog::clear();
    TouchSession finger(window.get());
    auto f = finger.down(onBar(0.3));
    // The finger has not left the bar, so the marker goes from active to inactive, a pair without
    // a tick.
    slider->setColor(UIColor::redColor());
    EXPECT_TRUE(haptics().empty()) << "from active: no tick";
    finger.cancel(f);
}
