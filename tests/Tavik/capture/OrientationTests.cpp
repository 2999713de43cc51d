// The orientation tracker: posture from accelerometer samples and the three mapping tables.
#include "CaptureFixture.h"

#include <Tavik/capture/Orientation.h>

#include <CoreMotion/ScriptedAccelerometer.h>

namespace {

using O = UIDeviceOrientation;
using I = UIImageOrientation;
using V = AVCaptureVideoOrientation;

// Each test gets a fresh tracker, built as a member before SetUp runs. The device orientation and
// the scripted accelerometer are shared by the whole process, so SetUp puts both back to a known
// start and TearDown returns the device to portrait. Without that, one test's posture would leak
// into the next.
struct OrientationTest : CaptureFixture {
    Ref<Orientation> tracker = make<Orientation>();

    void SetUp() override
    {
        CaptureFixture::SetUp();
        ScriptedAccelerometer::reset();
        UIDevice::currentDevice()->setOrientation(O::portrait);
    }
    void TearDown() override
    {
        // This dereferences the tracker, so a test that drops it has to make another before it
        // ends.
        tracker->stopUpdates();
        tracker.reset();
        UIDevice::currentDevice()->setOrientation(O::portrait);
        CaptureFixture::TearDown();
    }
};

// Hands samples straight to the tracker, with neither the clock nor startUpdates. The larger of
// |x| and |y| picks the axis and its sign picks the side: { 0.1, 0.9, 0 } has y ahead and
// positive, so upside down. A tie goes to y, and with both at zero the result is portrait.
TEST_F(OrientationTest, PostureFromOneSample)
{
    struct Row {
        const char* what;
        CMAcceleration sample;
        O expected;
    };
    const Row rows[] = {
        { "upright", { 0, -1, 0 }, O::portrait },
        { "upside down", { 0.1, 0.9, 0 }, O::portraitUpsideDown },
        { "top to the left", { -1, 0, 0 }, O::landscapeLeft },
        { "top to the right", { 0.9, -0.2, 0 }, O::landscapeRight },
        { "tie with y below zero", { 0.5, -0.5, 0 }, O::portrait },
        { "tie with y above zero", { -0.5, 0.5, 0 }, O::portraitUpsideDown },
        { "flat: z is not used", { 0, 0, -1 }, O::portrait },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // One tracker takes all the rows in turn, so each sample must replace the posture before
        // it: the flat row has to come back to portrait from upside down.
        tracker->updateFromAcceleration(make<CMAccelerometerData>(row.sample, 0.0));
        EXPECT_EQ(tracker->deviceOrientation(), row.expected);
    }
}

TEST_F(OrientationTest, PhotoOrientationTable)
{
    struct Row {
        std::optional<O> device;
        I rear;
        I front;
    };
    const Row rows[] = {
        { O::portrait, I::right, I::leftMirrored },
        { O::unknown, I::right, I::leftMirrored },
        { O::faceUp, I::right, I::leftMirrored },
        { O::faceDown, I::right, I::leftMirrored },
        { std::nullopt, I::right, I::leftMirrored },
        { O::landscapeLeft, I::up, I::downMirrored },
        { O::portraitUpsideDown, I::left, I::rightMirrored },
        { O::landscapeRight, I::down, I::upMirrored },
    };
    for (const auto& row : rows) {
        // A row without a posture is traced as -1.
        SCOPED_TRACE(row.device ? static_cast<long>(*row.device) : -1);
        tracker->setDeviceOrientation(row.device);
        // Set on every pass, because the end of the loop body switches it off.
        tracker->shouldUseDeviceOrientation = true;
        EXPECT_EQ(tracker->imageOrientationForCamera(CameraSelection::rear), row.rear);
        EXPECT_EQ(tracker->imageOrientationForCamera(CameraSelection::front), row.front);
        // Tracking off: the first row whatever the posture.
        tracker->shouldUseDeviceOrientation = false;
        // The row's posture is still stored here, so the flag alone makes the difference: for
        // landscapeLeft the rear answer goes from up to right.
        EXPECT_EQ(tracker->imageOrientationForCamera(CameraSelection::rear), I::right);
        EXPECT_EQ(tracker->imageOrientationForCamera(CameraSelection::front), I::leftMirrored);
    }
}

// Portrait postures keep their name, while the two landscape sides swap. Postures with no
// recording orientation of their own, such as face up, give portrait.
TEST_F(OrientationTest, RecordingOrientationMapsDevicePosturesCrosswise)
{
    const std::pair<O, V> rows[] = {
        { O::portraitUpsideDown, V::portraitUpsideDown },
        { O::landscapeLeft, V::landscapeRight },
        { O::landscapeRight, V::landscapeLeft },
        { O::portrait, V::portrait },
        { O::unknown, V::portrait },
        { O::faceUp, V::portrait },
        { O::faceDown, V::portrait },
    };
    tracker->shouldUseDeviceOrientation = true;
    for (auto [device, expected] : rows) {
        tracker->setDeviceOrientation(device);
        EXPECT_EQ(tracker->videoOrientationForRecording(), expected) << static_cast<long>(device);
    }
    // There are two ways to get no orientation: no posture with tracking on, and a known posture
    // with tracking off. The photo table differs, giving its portrait values in both cases.
    tracker->setDeviceOrientation(std::nullopt);
    EXPECT_EQ(tracker->videoOrientationForRecording(), std::nullopt);
    tracker->setDeviceOrientation(O::landscapeLeft);
    tracker->shouldUseDeviceOrientation = false;
    EXPECT_EQ(tracker->videoOrientationForRecording(), std::nullopt);
}

TEST_F(OrientationTest, PreviewOrientationKeepsTheInterfaceOrientationsName)
{
    using U = UIInterfaceOrientation;
    // Here landscape sides are not swapped, unlike the recording table. The value 99 matches no
    // enumerator and falls back to portrait.
    const std::pair<U, V> rows[] = {
        { U::unknown, V::portrait },
        { U::portrait, V::portrait },
        { U::portraitUpsideDown, V::portraitUpsideDown },
        { U::landscapeRight, V::landscapeRight },
        { U::landscapeLeft, V::landscapeLeft },
        { static_cast<U>(99), V::portrait },
    };
    for (auto [interface, expected] : rows)
        EXPECT_EQ(Orientation::videoOrientationForInterfaceOrientation(interface), expected) << static_cast<long>(interface);
    EXPECT_EQ(tracker->previewLayerOrientation(), V::portrait);
}

TEST_F(OrientationTest, UpdatesStartFromTheDeviceAndFollowTheAccelerometer)
{
    EXPECT_EQ(tracker->deviceOrientation(), std::nullopt);
    UIDevice::currentDevice()->setOrientation(O::faceUp);
    ScriptedAccelerometer::set({ -1, 0, 0 });
    tracker->shouldUseDeviceOrientation = true;
    tracker->startUpdates();
    // Face up until the first sample, treated as portrait meanwhile.
    EXPECT_EQ(tracker->deviceOrientation(), O::faceUp);
    EXPECT_EQ(tracker->imageOrientationForCamera(CameraSelection::rear), I::right);
    // Samples come every 0.1 s: nothing is due at 0.05, and the next step, to 0.11, passes the
    // first one.
    advance(0.05);
    EXPECT_EQ(tracker->deviceOrientation(), O::faceUp);
    advance(0.06);
    EXPECT_EQ(tracker->deviceOrientation(), O::landscapeLeft);
    EXPECT_EQ(tracker->imageOrientationForCamera(CameraSelection::rear), I::up);

    ScriptedAccelerometer::set({ 0, 1, 0 });
    advance(0.1);
    EXPECT_EQ(tracker->deviceOrientation(), O::portraitUpsideDown);

    tracker->stopUpdates();
    EXPECT_EQ(tracker->deviceOrientation(), std::nullopt);
    ScriptedAccelerometer::set({ 1, 0, 0 });
    // Long enough for several samples, so a subscription that survived the stop would show up as
    // landscapeRight.
    advance(0.5);
    EXPECT_EQ(tracker->deviceOrientation(), std::nullopt);
}

TEST_F(OrientationTest, SamplesAfterTheTrackerIsGoneAreIgnored)
{
    // Holding the manager keeps it alive after the tracker goes, so samples can still fall due
    // with nobody to receive them.
    auto manager = tracker->coreMotionManager();
    tracker->startUpdates();
    Weak<Orientation> weak = tracker;
    tracker.reset();
    EXPECT_TRUE(weak.expired()) << "the update handler must not keep the tracker alive";
    advance(0.3);
    tracker = make<Orientation>();
}

} // namespace
