// The capture controller's construction, permission flow and session set-up, and the session's
// lifecycle as the screen appears and disappears.
#include "ControllerFixture.h"

#include <UIKit/UIAlertController.h>
#include <UIKit/UIPanGestureRecognizer.h>
#include <UIKit/UIPinchGestureRecognizer.h>
#include <UIKit/UITapGestureRecognizer.h>

#include <gmock/gmock.h>

#include <functional>
#include <thread>

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

using SessionSetupTest = ControllerFixture;

// Reads the configuration straight after construction, before any view exists. These defaults
// matter to the other tests, which set just the values they vary.
TEST_F(SessionSetupTest, InitialValuesOfTheConfiguration)
{
    makeController();
    EXPECT_EQ(controller->maximumVideoDuration, 0.0);
    EXPECT_EQ(controller->videoQuality, VideoQuality::high);
    EXPECT_FALSE(controller->flashEnabled);
    EXPECT_TRUE(controller->pinchToZoom);
    // The largest double means the controller sets no zoom limit of its own.
    EXPECT_EQ(controller->maxZoomScale, std::numeric_limits<double>::max());
    EXPECT_TRUE(controller->tapToFocus && controller->lowLightBoost && controller->allowBackgroundAudio);
    EXPECT_TRUE(controller->doubleTapCameraSwitch && controller->swipeToZoom);
    EXPECT_FALSE(controller->swipeToZoomInverted);
    EXPECT_EQ(controller->defaultCamera, CameraSelection::rear);
    EXPECT_FALSE(controller->shouldUseDeviceOrientation() || controller->allowAutoRotate);
    EXPECT_EQ(controller->videoGravity, ShutterVideoGravity::resizeAspectFill);
    EXPECT_TRUE(controller->audioEnabled && controller->shouldPrompToAppSettings);
    // The label identifies this queue later, when the refused-access test checks where its
    // delegate call was made.
    EXPECT_EQ(controller->sessionQueue->label(), "session queue");
    // Success is the starting value, so finding it later does not by itself prove that the set-up
    // ran. Tests that rely on it also look at the inputs, the device or the log.
    EXPECT_EQ(controller->setupResult, SessionSetupResult::success);
    EXPECT_EQ(controller->zoomScale, 1.0);
    EXPECT_FALSE(controller->backgroundRecordingID());
    EXPECT_FALSE(controller->orientation->deviceOrientation());
    // The tracker's sampling period. Tests that need a posture must advance the clock at least
    // this far.
    EXPECT_DOUBLE_EQ(controller->orientation->coreMotionManager()->accelerometerUpdateInterval(), 0.1);
    // Nothing touches the hardware before the view loads.
    EXPECT_THAT(controller->session->inputs(), IsEmpty());
    EXPECT_FALSE(controller->videoDevice.load());

    // Follows allowAutoRotate at each call, so a change after construction takes effect.
    EXPECT_FALSE(controller->shouldAutorotate());
    controller->allowAutoRotate = true;
    EXPECT_TRUE(controller->shouldAutorotate());
    // The controller keeps no visible copy apart from the tracker's: the setter reaches the
    // tracker's own flag.
    controller->setShouldUseDeviceOrientation(true);
    EXPECT_TRUE(controller->orientation->shouldUseDeviceOrientation);
}

// The quality applies to the rear camera alone. Here 640x480 is asked for and the front camera
// still gets the high preset.
TEST_F(SessionSetupTest, FrontCameraSettingPicksTheFrontCameraAtHighWhateverTheQuality)
{
    setFrontCameraSetting(true);
    makeController();
    EXPECT_EQ(controller->defaultCamera, CameraSelection::front);
    controller->videoQuality = VideoQuality::resolution640x480;
    load();
    EXPECT_EQ(controller->currentCamera, CameraSelection::front);
    EXPECT_EQ(controller->session->sessionPreset(), AVCaptureSessionPresetHigh);
    ASSERT_TRUE(controller->videoDevice.load());
    EXPECT_EQ(controller->videoDevice.load()->position(), AVCaptureDevicePositionFront);
    ASSERT_TRUE(controller->videoDeviceInput.load());
    // The input must wrap the very device the controller holds; otherwise settings made on that
    // device would not reach the picture.
    EXPECT_EQ(controller->videoDeviceInput.load()->device(), controller->videoDevice.load());
}

TEST_F(SessionSetupTest, RearPresetComesFromTheQuality)
{
    const std::pair<VideoQuality, const char*> rows[] = {
        { VideoQuality::resolution640x480, AVCaptureSessionPreset640x480 },
        { VideoQuality::resolution3840x2160, AVCaptureSessionPreset3840x2160 },
        { VideoQuality::iframe960x540, AVCaptureSessionPresetiFrame960x540 },
    };
    // Every row needs its own controller, because the preset is chosen during the set-up that
    // loading starts. The old one is dropped and its work allowed to finish before the next is
    // made.
    for (auto [quality, expected] : rows) {
        SCOPED_TRACE(expected);
        makeController();
        controller->videoQuality = quality;
        load();
        EXPECT_EQ(controller->currentCamera, CameraSelection::rear);
        EXPECT_EQ(controller->session->sessionPreset(), expected);
        EXPECT_TRUE(hasInput(AVMediaTypeVideo));
        controller.reset();
        settle();
    }
}

TEST_F(SessionSetupTest, RefusedPresetFallsBackToHigh)
{
    // Leaves the rear camera with formats up to 1920x1080, so the 3840x2160 preset has to be
    // refused. The zoom factor is read from the old formats before the assignment replaces them.
    changeCameras([](CaptureCameraProfile& rear, CaptureCameraProfile&) {
        rear.formats = CaptureProfile::standardFormats(1920, 1080, rear.maxZoomFactor());
    });
    makeController();
    controller->videoQuality = VideoQuality::resolution3840x2160;
    load();
    EXPECT_EQ(controller->session->sessionPreset(), AVCaptureSessionPresetHigh);
    EXPECT_TRUE(hasInput(AVMediaTypeVideo));
    // Falling back is not a failure: the camera is in the session and the result stays at success.
    EXPECT_EQ(controller->setupResult, SessionSetupResult::success);
}

// Checks the mappings on their own, without a controller or a session. A quality added to the
// enumeration needs a row here as well.
TEST_F(SessionSetupTest, PresetTableNamesEveryQuality)
{
    const std::pair<VideoQuality, const char*> rows[] = {
        { VideoQuality::high, AVCaptureSessionPresetHigh },
        { VideoQuality::medium, AVCaptureSessionPresetMedium },
        { VideoQuality::low, AVCaptureSessionPresetLow },
        { VideoQuality::resolution352x288, AVCaptureSessionPreset352x288 },
        { VideoQuality::resolution640x480, AVCaptureSessionPreset640x480 },
        { VideoQuality::resolution1280x720, AVCaptureSessionPreset1280x720 },
        { VideoQuality::resolution1920x1080, AVCaptureSessionPreset1920x1080 },
        { VideoQuality::resolution3840x2160, AVCaptureSessionPreset3840x2160 },
        { VideoQuality::iframe960x540, AVCaptureSessionPresetiFrame960x540 },
        { VideoQuality::iframe1280x720, AVCaptureSessionPresetiFrame1280x720 },
    };
    for (auto [quality, preset] : rows)
        EXPECT_EQ(videoInputPresetFromVideoQuality(quality), preset);

    EXPECT_EQ(rawValue(CameraSelection::rear), "rear");
    EXPECT_EQ(rawValue(CameraSelection::front), "front");
    // Parsing is the reverse of rawValue and wants the exact text. A capital letter, a trailing
    // space or an empty string gives no selection, not a default camera.
    EXPECT_EQ(cameraSelectionFromRawValue("front"), CameraSelection::front);
    EXPECT_EQ(cameraSelectionFromRawValue("rear"), CameraSelection::rear);
    for (const char* text : { "", "Front", "back", "rear " })
        EXPECT_EQ(cameraSelectionFromRawValue(text), std::nullopt) << text;
}

TEST_F(SessionSetupTest, CameraIsSetUpForContinuousFocusExposureAndWhiteBalance)
{
    // Both values are tried, so that switching the boost off is shown to reach the device, and not
    // just the default of on.
    for (bool boost : { true, false }) {
        SCOPED_TRACE(boost ? "low-light boost on" : "low-light boost off");
        makeController();
        controller->lowLightBoost = boost;
        load();
        auto device = controller->videoDevice.load();
        ASSERT_TRUE(device);
        EXPECT_EQ(device->position(), AVCaptureDevicePositionBack);
        EXPECT_EQ(device->focusMode(), AVCaptureFocusModeContinuousAutoFocus);
        EXPECT_TRUE(device->isSmoothAutoFocusEnabled());
        EXPECT_EQ(device->exposureMode(), AVCaptureExposureModeContinuousAutoExposure);
        EXPECT_EQ(device->whiteBalanceMode(), AVCaptureWhiteBalanceModeContinuousAutoWhiteBalance);
        EXPECT_EQ(device->automaticallyEnablesLowLightBoostWhenAvailable(), boost);
        controller.reset();
        settle();
        // The modes are stored on the capture device, which outlives the controller. Resetting it
        // makes the second pass start clean, so its values cannot be left over from the first.
        CaptureDevices::reset();
    }
}

// The device settings need the configuration lock. When it is refused they cannot be made, but the
// camera input is still added and the result stays at success.
TEST_F(SessionSetupTest, LockFailureIsPrintedAndTheSetUpGoesOn)
{
    Faults::set(Fault::lock, true);
    makeController();
    load();
    EXPECT_TRUE(log.contains("[Shutter]: Error locking configuration"));
    EXPECT_TRUE(hasInput(AVMediaTypeVideo));
    EXPECT_EQ(controller->setupResult, SessionSetupResult::success);
}

TEST_F(SessionSetupTest, OutputsAndMicrophoneAreAdded)
{
    makeController();
    load();
    EXPECT_TRUE(hasInput(AVMediaTypeAudio));
    ASSERT_TRUE(controller->movieFileOutput.load());
    ASSERT_TRUE(controller->photoFileOutput.load());
    auto settings = controller->photoFileOutput.load()->outputSettings();
    // Compares the whole dictionary, so an extra key fails as well as a wrong codec.
    EXPECT_EQ(settings, (AVOutputSettings { { AVVideoCodecKey, AVVideoCodecJPEG } }));
    // The connection exists once both the movie output and a camera input are in the session, so
    // finding it shows that the two were joined.
    auto connection = controller->movieFileOutput.load()->connectionWithMediaType(AVMediaTypeVideo);
    ASSERT_TRUE(connection);
    EXPECT_EQ(connection->preferredVideoStabilizationMode(), AVCaptureVideoStabilizationModeAuto);
    // Every beginConfiguration needs its commit; a session left configuring would hold back its
    // changes.
    EXPECT_FALSE(controller->session->isConfiguring());
}

// The category is set when both flags are on. With either one off the app's audio session is not
// touched and the capture session goes on managing it.
TEST_F(SessionSetupTest, AudioSessionIsSetForBackgroundAudioOnlyWithAudioOn)
{
    struct Row {
        const char* what;
        bool audioEnabled;
        bool allowBackgroundAudio;
        bool expectCategory;
    };
    const Row rows[] = {
        { "both on: play-and-record, mixing", true, true, true },
        { "audio off: no microphone and the audio session left alone", false, true, false },
        { "background audio off", true, false, false },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // The device log is shared between rows, so it is emptied to keep an earlier row's
        // category event out of this count.
        DeviceLog::clear();
        makeController();
        controller->audioEnabled = row.audioEnabled;
        controller->allowBackgroundAudio = row.allowBackgroundAudio;
        showRunning();
        // The microphone depends on audioEnabled alone; turning background audio off does not
        // remove it.
        EXPECT_EQ(hasInput(AVMediaTypeAudio), row.audioEnabled);
        auto audio = DeviceLog::events("audio-session");
        if (row.expectCategory) {
            ASSERT_EQ(audio.size(), 1u);
            EXPECT_EQ(audio[0].detail, "category playAndRecord mode default options 0x65");
            // Has to be off once the category is set by hand, or the capture session would apply
            // its own audio configuration over it.
            EXPECT_FALSE(controller->session->automaticallyConfiguresApplicationAudioSession());
        } else {
            EXPECT_THAT(audio, IsEmpty());
            EXPECT_TRUE(controller->session->automaticallyConfiguresApplicationAudioSession());
        }
        // Hiding stops the session before the controller is dropped, so the next row starts with
        // nothing running.
        hide();
        controller.reset();
        settle();
    }
}

TEST_F(SessionSetupTest, RefusedAudioCategoryIsPrintedAndLeavesAutomaticAudioOn)
{
    Faults::set(Fault::audioCategory, true);
    makeController();
    showRunning();
    EXPECT_TRUE(log.contains("[Shutter]: Failed to set background audio preference"));
    // Automatic configuration is given up after the category has been accepted. A refusal leaves
    // it on, so audio capture still has a working configuration.
    EXPECT_TRUE(controller->session->automaticallyConfiguresApplicationAudioSession());
}

TEST_F(SessionSetupTest, MissingMicrophoneIsPrintedAndRecordingGoesOnSilently)
{
    // Denies the microphone while leaving the camera's permission as it was, so the two cannot be
    // confused.
    PrivacyStore::setStatus("microphone", PrivacyStore::Status::denied);
    makeController();
    load();
    EXPECT_FALSE(hasInput(AVMediaTypeAudio));
    auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    // The message ends in the error's own text, so the comparison stops at the prefix. A missing
    // microphone is not a set-up failure.
    EXPECT_EQ(lines[0].rfind("[Shutter]: Could not create audio device input: ", 0), 0u) << lines[0];
    EXPECT_EQ(controller->setupResult, SessionSetupResult::success);
}

// Takes one controller through appearing, disappearing and appearing again. The set-up happens
// once, while starting, stopping and observing the session happen at each appearance.
TEST_F(SessionSetupTest, AppearingStartsAndDisappearingStopsTheSession)
{
    makeController();
    showRunning();
    EXPECT_TRUE(controller->session->isRunning());
    EXPECT_TRUE(controller->isSessionRunning);
    // The start is noticed off the main thread and passed on through the main queue, so the
    // session can be running before the delegate hears of it.
    ASSERT_TRUE(Dispatch::runUntil([&] { return events->count("didStartRunning") == 1; }));
    EXPECT_TRUE(events->named("didStartRunning")[0].onMainThread);
    auto previewConnection = controller->previewLayer->videoPreviewLayer()->connection();
    ASSERT_TRUE(previewConnection);
    EXPECT_EQ(previewConnection->videoOrientation(), AVCaptureVideoOrientationPortrait);

    hide();
    // Three separate states must agree after the stop: the session's own and the two flags kept by
    // the controller.
    EXPECT_FALSE(controller->session->isRunning());
    EXPECT_FALSE(controller->isSessionRunning);
    EXPECT_FALSE(controller->sessionRunning);
    // The observers were removed before the stop, so no stop event is reported.
    EXPECT_EQ(events->count("didStopRunning"), 0u);

    show();
    // The count is a total, so 2 means the observers were added again for the second appearance.
    ASSERT_TRUE(Dispatch::runUntil([&] { return events->count("didStartRunning") == 2; }));
}

TEST_F(SessionSetupTest, EventForADelegateReleasedBeforeDeliveryIsDropped)
{
    makeController();
    load();
    // Makes the screen appear without turning the main loop, so the delegate event stays queued
    // until settle() below.
    window->setRootViewController(controller);
    // Wait (without running the main loop) until the start notification has been handled on
    // the session queue; its delegate event is then queued on the main queue.
    while (!controller->sessionRunning.load())
        std::this_thread::yield();
    // The controller refers to its delegate weakly, so this leaves the queued event with nobody to
    // call. The event list is held apart from the receiver and can still be read.
    receiver.reset();
    settle();
    EXPECT_THAT(events->names(), IsEmpty());
}

TEST_F(SessionSetupTest, UndeterminedAccessWaitsForTheAnswer)
{
    PrivacyStore::setStatus("camera", PrivacyStore::Status::notDetermined);
    std::function<void(bool)> answer;
    // Keeps the reply instead of answering, so the test decides when the user responds and can
    // look at the state in between.
    PrivacyStore::setPrompt([&](const std::string&, std::function<void(bool)> reply) { answer = std::move(reply); });

    makeController();
    controller->loadViewIfNeeded();
    // Proves that permission was asked for and not merely that nothing has happened yet.
    ASSERT_TRUE(Dispatch::runUntil([&] { return bool(answer); }));
    // The queue stays suspended with the set-up in it, so it never turns idle: let the main
    // loop run what is due instead.
    ASSERT_TRUE(Dispatch::runUntil([] { return MainLoop::shared().isIdle(); }));
    // The set-up is queued behind the suspended queue.
    EXPECT_THAT(controller->session->inputs(), IsEmpty());
    EXPECT_FALSE(controller->videoDevice.load());

    // Granting access resumes the session queue, and the set-up waiting in it then adds the
    // camera.
    answer(true);
    ASSERT_TRUE(Dispatch::runUntil([&] { return hasInput(AVMediaTypeVideo); }));
    EXPECT_EQ(controller->setupResult, SessionSetupResult::success);
    // The prompt refers to the local `answer`, so it must be removed before that variable goes out
    // of scope.
    PrivacyStore::setPrompt(nullptr);
}

TEST_F(SessionSetupTest, RefusedAccessReportsNotAuthorizedOnTheSessionQueueAtEveryAppearance)
{
    // Starts undetermined with a scripted refusal, so the result has to come from the reply to the
    // prompt and not from a stored denial.
    PrivacyStore::setStatus("camera", PrivacyStore::Status::notDetermined);
    PrivacyStore::setAnswer("camera", false);
    makeController();
    // Turns the settings alert off, which sends the refusal to the delegate instead.
    controller->shouldPrompToAppSettings = false;
    load();
    EXPECT_EQ(controller->setupResult, SessionSetupResult::notAuthorized);
    EXPECT_THAT(controller->session->inputs(), IsEmpty());

    for (int appearance = 1; appearance <= 2; ++appearance) {
        show();
        // Events add up across appearances, so the second pass waits for a count of 2 and takes
        // the newest one with back().
        ASSERT_TRUE(Dispatch::runUntil([&] { return events->count("notAuthorized") == size_t(appearance); }));
        auto event = events->named("notAuthorized").back();
        // Unlike the other delegate events checked in these tests, this one is delivered on the
        // session queue. A delegate that updates its views here has to move to the main thread
        // itself.
        EXPECT_FALSE(event.onMainThread);
        EXPECT_EQ(event.queue, "session queue");
        hide();
    }
    EXPECT_FALSE(controller->session->isRunning());
    EXPECT_EQ(events->count("didStartRunning"), 0u);
}

// The prompt flag keeps its default of on, so the user sees an alert and the delegate gets no
// event. The alert is built anew at each appearance.
TEST_F(SessionSetupTest, DeniedAccessPromptsToTheSettingsAtEveryAppearance)
{
    PrivacyStore::setStatus("camera", PrivacyStore::Status::denied);
    makeController();
    for (int appearance = 1; appearance <= 2; ++appearance) {
        SCOPED_TRACE(appearance);
        show();
        ASSERT_TRUE(Dispatch::runUntil([&] { return bool(controller->presentedViewController()); }));
        // Gives the presentation animation time to finish before the alert is used.
        advance(0.5);
        auto alert = cast<UIAlertController>(controller->presentedViewController());
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), "AVCam");
        EXPECT_EQ(alert->preferredStyle(), UIAlertControllerStyle::alert);
        // No translations in the host's bundle: the keys show.
        EXPECT_EQ(alert->message(), "AVCam doesn't have permission to use the camera, please change privacy settings");
        ASSERT_EQ(alert->actions().size(), 2u);
        EXPECT_EQ(alert->actions()[0]->title(), "OK");
        EXPECT_EQ(alert->actions()[0]->style(), UIAlertActionStyle::cancel);
        // OK has nothing to run: choosing it just closes the alert.
        EXPECT_FALSE(alert->actions()[0]->handler());
        EXPECT_EQ(alert->actions()[1]->title(), "Settings");
        EXPECT_EQ(alert->actions()[1]->style(), UIAlertActionStyle::defaultStyle);

        // Clears the log so that the single open-url event below can come from this choice alone.
        DeviceLog::clear();
        ASSERT_TRUE(alert->chooseActionWithTitle("Settings"));
        advance(0.5);
        EXPECT_FALSE(controller->presentedViewController());
        auto opened = DeviceLog::events("open-url");
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0].detail, UIApplicationOpenSettingsURLString);
        hide();
    }
    EXPECT_EQ(controller->setupResult, SessionSetupResult::notAuthorized);
    // The alert replaces the notAuthorized event; a delegate is not told as well.
    EXPECT_THAT(events->names(), IsEmpty());
    EXPECT_FALSE(controller->session->isRunning());
}

TEST_F(SessionSetupTest, CameraInputThatCannotBeAddedFailsTheSetUpAndIsReportedAtEachAppearance)
{
    // A front camera without any format cannot give the high preset.
    changeCameras([](CaptureCameraProfile&, CaptureCameraProfile& front) { front.formats.clear(); });
    setFrontCameraSetting(true);
    makeController();
    load();
    EXPECT_EQ(controller->setupResult, SessionSetupResult::configurationFailed);
    // Pins the exact lines and their order, so any further output from the failing set-up would
    // break this test.
    EXPECT_THAT(log.lines(), ElementsAre("[Shutter]: Could not add video device input to the session", "true"));
    // The failure path must close the configuration too, or the session would stay in it.
    EXPECT_FALSE(controller->session->isConfiguring());

    // The set-up ran once, during load(). Each appearance reads its stored result, reports the
    // failure again and does not start the session.
    for (int appearance = 1; appearance <= 2; ++appearance) {
        show();
        ASSERT_TRUE(Dispatch::runUntil([&] { return events->count("didFailToConfigure") == size_t(appearance); }));
        EXPECT_TRUE(events->named("didFailToConfigure").back().onMainThread);
        EXPECT_FALSE(controller->session->isRunning());
        hide();
    }
}

TEST_F(SessionSetupTest, PreviewViewSitsBehindEverythingWithTheFourRecognisers)
{
    makeController();
    // Set before loading, since the preview takes its gravity when it is created.
    controller->videoGravity = ShutterVideoGravity::resize;
    load();
    const auto& preview = controller->previewLayer;
    ASSERT_TRUE(preview);
    auto overlay = make<UIView>(CGRectMake(0, 0, 10, 10));
    controller->view()->addSubview(overlay);
    // UIKit draws subviews from first to last, so the front of the list is the rearmost view.
    // Anything a subclass adds later lies over the preview.
    EXPECT_EQ(controller->view()->subviews().front(), preview);
    EXPECT_EQ(preview->frame(), controller->view()->frame());
    EXPECT_EQ(preview->backgroundColor(), UIColor::blackColor());
    EXPECT_EQ(preview->gravity, ShutterVideoGravity::resize);
    auto layer = preview->videoPreviewLayer();
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->session(), controller->session);
    EXPECT_EQ(layer->videoGravity(), AVLayerVideoGravityResize);

    // The order is checked as well as the number: pinch, single tap, double tap, pan. The casts
    // give null for a recogniser of another kind, so a changed order fails at the assertion.
    const auto& recognizers = preview->gestureRecognizers();
    ASSERT_EQ(recognizers.size(), 4u);
    EXPECT_EQ(recognizers[0], controller->pinchGesture);
    auto* single = dynamic_cast<UITapGestureRecognizer*>(recognizers[1].get());
    auto* twice = dynamic_cast<UITapGestureRecognizer*>(recognizers[2].get());
    ASSERT_TRUE(single && twice);
    EXPECT_EQ(single->numberOfTapsRequired(), 1);
    EXPECT_EQ(twice->numberOfTapsRequired(), 2);
    EXPECT_EQ(recognizers[3], controller->panGesture);
    for (const auto& recognizer : recognizers)
        EXPECT_EQ(recognizer->delegate(), std::static_pointer_cast<UIGestureRecognizerDelegate>(controller));
    // The controller is each recogniser's delegate and can therefore refuse a gesture; a single
    // tap must be let through.
    EXPECT_TRUE(controller->gestureRecognizerShouldBegin(recognizers[1].get()));
}

TEST_F(SessionSetupTest, LayoutTurnsThePreviewByTheDeviceOrientation)
{
    makeController();
    load();
    auto connection = controller->previewLayer->videoPreviewLayer()->connection();
    ASSERT_TRUE(connection);
    // The landscape sides are crossed as for recordings, and face up gives portrait.
    const std::pair<UIDeviceOrientation, AVCaptureVideoOrientation> rows[] = {
        { UIDeviceOrientation::landscapeLeft, AVCaptureVideoOrientationLandscapeRight },
        { UIDeviceOrientation::landscapeRight, AVCaptureVideoOrientationLandscapeLeft },
        { UIDeviceOrientation::portraitUpsideDown, AVCaptureVideoOrientationPortraitUpsideDown },
        { UIDeviceOrientation::faceUp, AVCaptureVideoOrientationPortrait },
    };
    for (auto [device, expected] : rows) {
        UIDevice::currentDevice()->setOrientation(device);
        // Puts the frame out of place first. Finding it equal to the view's bounds afterwards then
        // proves that layout restored it and not that it never moved.
        controller->previewLayer->setFrame(CGRectMake(0, 0, 10, 10));
        controller->viewDidLayoutSubviews();
        EXPECT_EQ(connection->videoOrientation(), expected);
        EXPECT_EQ(controller->previewLayer->frame(), controller->view()->bounds());
    }
}

TEST_F(SessionSetupTest, LayoutWithoutAPreviewConnectionKeepsTheFrame)
{
    // No camera at all: the session gets no camera input and the preview no connection.
    changeCameras([](CaptureCameraProfile& rear, CaptureCameraProfile&) { rear.position = AVCaptureDevicePosition::unspecified; });
    makeController();
    load();
    EXPECT_FALSE(controller->videoDevice.load());
    // Having no camera is not counted as a failed set-up, unlike a camera whose input the session
    // refuses.
    EXPECT_EQ(controller->setupResult, SessionSetupResult::success);
    ASSERT_FALSE(controller->previewLayer->videoPreviewLayer()->connection());
    controller->previewLayer->setFrame(CGRectMake(0, 0, 10, 10));
    controller->viewDidLayoutSubviews();
    // Layout leaves the preview alone when there is no connection to turn, so the deliberately
    // wrong 10 by 10 frame survives.
    EXPECT_EQ(controller->previewLayer->frame(), CGRectMake(0, 0, 10, 10));
}

} // namespace
