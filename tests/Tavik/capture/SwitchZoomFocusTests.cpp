// Camera switching, pinch and drag zoom with the one clamp rule, tap to focus and the double
// tap, driven by touches on the preview.
#include "ControllerFixture.h"

#include <UIKit/UITouchSynthesis.h>

#include <gmock/gmock.h>

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// Used as maxZoomScale when that limit should have no effect.
constexpr double max = std::numeric_limits<double>::max();

// The order is: cap at the device maximum, raise to at least 1.0, then cap at maxZoomScale. The
// last row needs all three steps: 3 becomes 0.5, then 1, then 0.8. With the last two steps swapped
// it would end at 1.
TEST(ZoomClamp, OneRuleInItsOrder)
{
    struct Row {
        const char* what;
        double wanted, deviceMaximum, maxZoomScale, expected;
    };
    const Row rows[] = {
        { "within every bound", 1.5, 16, max, 1.5 },
        { "device maximum 2.0", 3, 2, max, 2 },
        { "maxZoomScale 1.5 below the device's", 3, 2, 1.5, 1.5 },
        { "below 1.0", 0.4, 16, max, 1 },
        { "a drag past zero", -1, 16, max, 1 },
        { "1.0 wins over a device maximum below it", 3, 0.5, max, 1 },
        { "maxZoomScale wins over both", 3, 0.5, 0.8, 0.8 },
    };
    for (const auto& row : rows)
        EXPECT_DOUBLE_EQ(ShutterViewController::clampZoom(row.wanted, row.deviceMaximum, row.maxZoomScale), row.expected) << row.what;
}

// The horizontal share is kept and the vertical one is flipped: x / width and 1 - y / height. For
// (97.5, 211) that gives 97.5 / 390 = 0.25 and 1 - 211 / 844 = 0.75. The centre alone could not
// reveal a missing flip, which is why the corners are here.
TEST(FocusPoint, TapPositionBecomesThePointOfInterest)
{
    CGSize preview { 390, 844 };
    EXPECT_EQ(ShutterViewController::pointOfInterest({ 195, 422 }, preview), CGPointMake(0.5, 0.5));
    EXPECT_EQ(ShutterViewController::pointOfInterest({ 0, 0 }, preview), CGPointMake(0.0, 1.0));
    EXPECT_EQ(ShutterViewController::pointOfInterest({ 390, 844 }, preview), CGPointMake(1.0, 0.0));
    EXPECT_EQ(ShutterViewController::pointOfInterest({ 97.5, 211 }, preview), CGPointMake(0.25, 0.75));
}

struct GestureTest : ControllerFixture {
    CGPoint centre { 195, 422 };

    // Puts the rear camera, the first device in the list, back to 1. The zoom factor may only be
    // set while the configuration lock is held. The controller's own zoomScale is not touched.
    static void resetZoom()
    {
        auto rear = AVCaptureDevice::devices().front();
        ASSERT_TRUE(rear->lockForConfiguration(nullptr));
        rear->setVideoZoomFactor(1);
        rear->unlockForConfiguration();
    }
    static double deviceZoom() { return AVCaptureDevice::devices().front()->videoZoomFactor(); }
    // Returns 0 when no event has arrived. The tests expect zooms of 1 or more, so a missing event
    // fails the comparison instead of reading from an empty list.
    double lastZoomEvent() const
    {
        auto zooms = events->named("didChangeZoom");
        return zooms.empty() ? 0 : zooms.back().zoom;
    }
    // The camera setting is written before the controller is made, so that it is in place from the
    // start. The events are cleared last, so that the tests count only what their own gestures
    // cause and not the session starting up.
    void start(CameraSelection camera = CameraSelection::rear)
    {
        setFrontCameraSetting(camera == CameraSelection::front);
        makeController();
        showRunning();
        events->clear();
    }
};

// Each pinch multiplies the zoom left by the one before, and the result is then clamped. 1 x 3 is
// cut to the device's 2.0; 2 x 1.2 = 2.4 is cut to 1.5 by maxZoomScale; 1.5 x 0.3 = 0.45 is raised
// to 1.0. The controller, the device and the event must all carry the clamped value.
TEST_F(GestureTest, PinchZoomClampsAndEachPinchContinuesFromTheLast)
{
    // The limit of 2.0 has to be in the camera's formats before start() builds the controller.
    changeCameras([](CaptureCameraProfile& rear, CaptureCameraProfile&) {
        rear.formats = CaptureProfile::standardFormats(3840, 2160, 2.0);
    });
    start();
    UITouchSynthesis::pinch(centre, 3, 0.5);
    settle();
    EXPECT_DOUBLE_EQ(controller->zoomScale, 2.0);
    EXPECT_DOUBLE_EQ(deviceZoom(), 2.0);
    EXPECT_DOUBLE_EQ(lastZoomEvent(), 2.0);
    EXPECT_TRUE(events->named("didChangeZoom").back().onMainThread);

    controller->maxZoomScale = 1.5;
    UITouchSynthesis::pinch(centre, 1.2, 0.5);
    settle();
    EXPECT_DOUBLE_EQ(controller->zoomScale, 1.5);

    controller->maxZoomScale = max;
    UITouchSynthesis::pinch(centre, 0.3, 0.5);
    settle();
    EXPECT_DOUBLE_EQ(controller->zoomScale, 1.0) << "pinching in below 1.0";
}

// Here no clamp gets in the way, so the multiplication shows directly: beginZoomScale holds the
// 2.0 from which the second pinch started, and 2 x 1.5 = 3.
TEST_F(GestureTest, SecondPinchMultipliesTheFirstOnesZoom)
{
    start();
    UITouchSynthesis::pinch(centre, 2, 0.5);
    settle();
    ASSERT_NEAR(controller->zoomScale, 2.0, 1e-9);
    UITouchSynthesis::pinch(centre, 1.5, 0.5);
    settle();
    EXPECT_NEAR(controller->beginZoomScale, 2.0, 1e-9);
    EXPECT_NEAR(controller->zoomScale, 3.0, 1e-9);
    EXPECT_NEAR(deviceZoom(), 3.0, 1e-9);
}

// Dragging is additive where pinching multiplies: 75 points are worth 1.0 of zoom, so 150 points
// change it by 2. Inversion only turns the sign round, and the clamp applies in both directions.
TEST_F(GestureTest, DragOf150PointsChangesTheZoomByTwo)
{
    struct Row {
        const char* what;
        bool inverted;
        double expected;
    };
    const Row rows[] = {
        { "downwards zooms in: 1 + 150 / 75", false, 3.0 },
        { "inverted: 1 - 2 clamps to 1", true, 1.0 },
    };
    start();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        resetZoom();
        controller->swipeToZoomInverted = row.inverted;
        UITouchSynthesis::drag({ 195, 300 }, { 195, 450 }, 0.2, 1);
        settle();
        EXPECT_NEAR(controller->zoomScale, row.expected, 1e-9);
        EXPECT_NEAR(deviceZoom(), row.expected, 1e-9);
        EXPECT_EQ(controller->previousPanTranslation, 0.0) << "reset when the drag ends";
    }
}

// The recognizer reports the movement since the drag began, so each step must subtract
// previousPanTranslation. Five steps of 15 points add 0.2 each and give 2.0. Adding the full
// translation every time would give 1 + 0.2 + 0.4 + 0.6 + 0.8 + 1.0 = 4.0.
TEST_F(GestureTest, DragInStepsAddsOnlyTheNewMovement)
{
    start();
    UITouchSynthesis::drag({ 195, 300 }, { 195, 375 }, 0.5, 5);
    settle();
    EXPECT_NEAR(controller->zoomScale, 2.0, 1e-9);
    EXPECT_NEAR(lastZoomEvent(), 2.0, 1e-9);
}

// When the lock fails, zoomScale stays as it was and no event is sent, but the drag still records
// how far it has come. Movement made during the failure is therefore not added in one jump once
// the lock works again.
TEST_F(GestureTest, FailedLockLeavesTheZoomButTheDragStillTracks)
{
    start();
    Faults::set(Fault::lock, true);
    UITouchSynthesis::pinch(centre, 2, 0.5);
    UITouchSynthesis::TouchSession touches;
    auto finger = touches.down({ CGPointMake(195, 300) });
    touches.move(finger, { CGPointMake(195, 400) });
    settle();
    // Has to be checked while the finger is down, because the end of a drag sets the value back to
    // 0.
    EXPECT_NEAR(controller->previousPanTranslation, 100, 1e-9);
    touches.up(finger);
    Faults::set(Fault::lock, false);
    settle();
    EXPECT_EQ(controller->zoomScale, 1.0);
    EXPECT_EQ(events->count("didChangeZoom"), 0u);
    EXPECT_TRUE(log.contains("[Shutter]: Error locking configuration"));
}

// Zoom is turned away before any state changes: neither gesture moves zoomScale or sends an event.
// Focusing is a separate path and still reports to the delegate.
TEST_F(GestureTest, FrontCameraIgnoresZoomButStillFocuses)
{
    start(CameraSelection::front);
    UITouchSynthesis::pinch(centre, 2, 0.5);
    UITouchSynthesis::drag({ 195, 300 }, { 195, 450 }, 0.2, 1);
    settle();
    EXPECT_EQ(controller->zoomScale, 1.0);
    EXPECT_EQ(controller->previousPanTranslation, 0.0);
    EXPECT_EQ(events->count("didChangeZoom"), 0u);

    UITouchSynthesis::tap(centre);
    advance(0.5);
    ASSERT_EQ(events->count("didFocus"), 1u);
    // The front camera has no focus point of interest: only exposure moves.
    auto device = controller->videoDevice.load();
    EXPECT_EQ(device->exposurePointOfInterest(), CGPointMake(0.5, 0.5));
}

// One tap sets both points to the same converted position but with different modes: focus runs
// once, while exposure keeps adjusting. The event carries the position in view coordinates, where
// an app would draw its focus mark. With tapToFocus off the count stays at 1.
TEST_F(GestureTest, TapFocusesAndExposesAtTheConvertedPoint)
{
    start();
    UITouchSynthesis::tap({ 97.5, 211 });
    advance(0.5);
    auto device = controller->videoDevice.load();
    EXPECT_EQ(device->focusPointOfInterest(), CGPointMake(0.25, 0.75));
    EXPECT_EQ(device->focusMode(), AVCaptureFocusModeAutoFocus);
    EXPECT_EQ(device->exposurePointOfInterest(), CGPointMake(0.25, 0.75));
    EXPECT_EQ(device->exposureMode(), AVCaptureExposureModeContinuousAutoExposure);
    auto focus = events->named("didFocus");
    ASSERT_EQ(focus.size(), 1u);
    EXPECT_EQ(focus[0].point, CGPointMake(97.5, 211)) << "the tap location, not the converted point";
    EXPECT_TRUE(focus[0].onMainThread);

    controller->tapToFocus = false;
    UITouchSynthesis::tap(centre);
    advance(0.5);
    EXPECT_EQ(events->count("didFocus"), 1u);
}

// The number of focus events is left open, since either tap of the pair may focus. What matters is
// that no switch follows.
TEST_F(GestureTest, DoubleTapWithSwitchingOffOnlyFocuses)
{
    start();
    controller->doubleTapCameraSwitch = false;
    UITouchSynthesis::tap(centre, 2);
    advance(0.5);
    EXPECT_GE(events->count("didFocus"), 1u) << "the first tap focuses";
    EXPECT_EQ(events->count("didSwitchCameras"), 0u);
    EXPECT_EQ(controller->currentCamera, CameraSelection::rear);
}

// currentCamera changes at once with the second tap, while the session is stopped, given its new
// input and started again later. That is why the camera is checked immediately and the rest only
// after didStartRunning.
TEST_F(GestureTest, DoubleTapSwitchesAndTheSessionStopsAndStartsAgain)
{
    start();
    UITouchSynthesis::tap(centre, 2);
    EXPECT_EQ(controller->currentCamera, CameraSelection::front);
    ASSERT_TRUE(Dispatch::runUntil([&] { return events->count("didStartRunning") == 1; }));
    settle();
    EXPECT_GE(events->count("didFocus"), 1u) << "nothing makes the single tap wait for the double";
    auto names = events->names();
    // Focus events can fall anywhere among the others and in varying number. Removing them keeps
    // the order of the rest, which is then compared exactly.
    names.erase(std::remove(names.begin(), names.end(), "didFocus"), names.end());
    EXPECT_THAT(names, ElementsAre("didStopRunning", "didSwitchCameras", "didStartRunning"));
    EXPECT_EQ(events->named("didSwitchCameras")[0].camera, CameraSelection::front);
    EXPECT_EQ(controller->videoDevice.load()->position(), AVCaptureDevicePositionFront);
    // The new camera must not cost the session its other settings: the preset and the audio input
    // are still expected after the switch.
    EXPECT_EQ(controller->session->sessionPreset(), AVCaptureSessionPresetHigh);
    EXPECT_TRUE(hasInput(AVMediaTypeAudio));
    EXPECT_TRUE(controller->session->isRunning());

    controller->switchCamera();
    ASSERT_TRUE(Dispatch::runUntil([&] { return events->count("didSwitchCameras") == 2; }));
    EXPECT_EQ(events->named("didSwitchCameras")[1].camera, CameraSelection::rear);
}

// The two refusals differ. With the view loaded but the session not running, the call does nothing
// and logs nothing; during a recording it logs a message. Neither changes currentCamera.
TEST_F(GestureTest, SwitchIsRefusedWhileRecordingAndIgnoredWhileStopped)
{
    makeController();
    load();
    controller->switchCamera();
    settle();
    EXPECT_EQ(controller->currentCamera, CameraSelection::rear);
    EXPECT_THAT(log.lines(), IsEmpty());

    showRunning();
    controller->startVideoRecording();
    // Recording starts asynchronously. Without this wait the switch could come before the flag is
    // set and would not be refused.
    ASSERT_TRUE(Dispatch::runUntil([&] { return controller->isVideoRecording.load(); }));
    controller->switchCamera();
    EXPECT_THAT(log.lines(), ElementsAre("[Shutter]: Switching between cameras while recording video is not supported"));
    EXPECT_EQ(controller->currentCamera, CameraSelection::rear);
    advance(0.3);
    controller->stopVideoRecording();
    ASSERT_TRUE(Dispatch::runUntil([&] { return events->count("didFinishProcessVideo") == 1; }));
    EXPECT_EQ(events->count("didSwitchCameras"), 0u);
}

// With flashEnabled the torch is lit as soon as startVideoRecording is called, before the
// recording is under way. It is out again by the time the video has been processed, and the switch
// that follows must not light it.
TEST_F(GestureTest, SwitchFromFrontWithTheTorchOnLeavesItOff)
{
    start();
    controller->flashEnabled = true;
    controller->startVideoRecording();
    ASSERT_TRUE(controller->isCameraTorchOn);
    ASSERT_TRUE(Dispatch::runUntil([&] { return controller->isVideoRecording.load(); }));
    advance(0.3);
    controller->stopVideoRecording();
    ASSERT_TRUE(Dispatch::runUntil([&] { return events->count("didFinishProcessVideo") == 1; }));
    EXPECT_FALSE(controller->isCameraTorchOn);
    controller->switchCamera();
    ASSERT_TRUE(Dispatch::runUntil([&] { return events->count("didSwitchCameras") == 1; }));
    EXPECT_EQ(AVCaptureDevice::defaultDeviceWithMediaType(AVMediaTypeVideo)->torchMode(), AVCaptureTorchModeOff);
}

} // namespace
