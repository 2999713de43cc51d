// Photos with the three flash paths, recordings with the torch and the white screen, and the
// finish callback, on the synthetic camera.
#include "ControllerFixture.h"

#include <Foundation/NSFileManager.h>
#include <Foundation/NSPathUtilities.h>
#include <Foundation/NSSearchPaths.h>
#include <Foundation/NSUUID.h>

#include <gmock/gmock.h>


using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// Adds helpers that drive one controller and wait for its delegate events. The event list keeps
// growing during a test, so the counts passed to the wait helpers are totals since the start: the
// second photo is waitForPhoto(2), not another waitForPhoto().
struct PhotoAndRecordingTest : ControllerFixture {
    // The overlay views currently inside the preview view.
    std::vector<Ref<UIView>> overlays() const { return controller->previewLayer->subviews(); }

    void showWith(CameraSelection camera, bool flash)
    {
        // Must come before makeController, because the controller takes its default camera from
        // this setting when it is constructed.
        setFrontCameraSetting(camera == CameraSelection::front);
        makeController();
        controller->flashEnabled = flash;
        showRunning();
        // A failed ASSERT in a helper leaves the helper alone; the calling test carries on.
        ASSERT_EQ(controller->currentCamera, camera);
    }
    Ref<UIImage> waitForPhoto(size_t count = 1)
    {
        // A wait that runs out is recorded as a failure and the helper then returns null, so
        // callers assert on the result before using it.
        EXPECT_TRUE(Dispatch::runUntil([&] { return events->count("didTake") >= count; }));
        auto photos = events->named("didTake");
        return photos.size() >= count ? photos[count - 1].photo : nullptr;
    }
    void record(double seconds)
    {
        controller->startVideoRecording();
        // Recording begins asynchronously. Waiting for the flag first makes `seconds` count from a
        // recording that is really under way.
        ASSERT_TRUE(Dispatch::runUntil([&] { return controller->isVideoRecording.load(); }));
        advance(seconds);
        // Returns without waiting for the file; pair it with waitForMovie or a wait for the
        // failure event.
        controller->stopVideoRecording();
    }
    Ref<NSURL> waitForMovie(size_t count = 1)
    {
        // A failure counts as well, so a recording that went wrong ends the wait at once. No movie
        // is then found at that position and the result is null.
        EXPECT_TRUE(Dispatch::runUntil([&] { return events->count("didFinishProcessVideo") + events->count("didFailToRecord") >= count; }));
        auto movies = events->named("didFinishProcessVideo");
        return movies.size() >= count ? movies[count - 1].url : nullptr;
    }
};

// Taking a photo does not put the flash back afterwards. The mode stays on until the next photo,
// which sets it again from flashEnabled.
TEST_F(PhotoAndRecordingTest, RearPhotoWithFlashLeavesTheFlashOnUntilAPhotoWithout)
{
    showWith(CameraSelection::rear, true);
    auto device = controller->videoDevice.load();
    controller->takePhoto();
    auto photo = waitForPhoto();
    ASSERT_TRUE(photo);
    EXPECT_EQ(device->flashMode(), AVCaptureFlashModeOn);
    EXPECT_THAT(overlays(), IsEmpty());

    controller->flashEnabled = false;
    controller->takePhoto();
    // Checked before the second photo has arrived: takePhoto sets the mode within the call itself.
    EXPECT_EQ(device->flashMode(), AVCaptureFlashModeOff);
    ASSERT_TRUE(waitForPhoto(2));
}

TEST_F(PhotoAndRecordingTest, PhotoArrivesOnTheMainThreadTaggedNotTurned)
{
    showWith(CameraSelection::rear, false);
    controller->takePhoto();
    auto photo = waitForPhoto();
    ASSERT_TRUE(photo);
    EXPECT_TRUE(events->named("didTake")[0].onMainThread);
    EXPECT_EQ(photo->scale(), 1.0);
    // Tracking is off by default, so a rear photo gets the portrait tag. The picture stays
    // landscape, 1920 by 1080, and whoever shows it has to apply the turn.
    EXPECT_EQ(photo->imageOrientation(), UIImageOrientation::right);
    // The high preset's landscape sensor picture, bits as stored.
    EXPECT_EQ(photo->CGImage()->width(), 1920u);
    EXPECT_EQ(photo->CGImage()->height(), 1080u);
}

// Follows the white screen through its whole life: added at full alpha, faded in, photo taken,
// faded out, removed. The steps depend on the manual clock, so each advance marks a stage.
TEST_F(PhotoAndRecordingTest, FrontPhotoWithFlashFadesAWhiteScreenInAndOut)
{
    showWith(CameraSelection::front, true);
    controller->takePhoto();
    ASSERT_EQ(overlays().size(), 1u);
    auto overlay = overlays()[0];
    EXPECT_EQ(overlay, controller->flashView);
    EXPECT_EQ(overlay->backgroundColor(), UIColor::whiteColor());
    EXPECT_EQ(overlay->frame(), controller->view()->frame());
    EXPECT_DOUBLE_EQ(overlay->alpha(), 1.0);
    // The view already holds its final alpha of 1, while the presentation layer still shows 0,
    // because the clock has not moved since the fade began.
    EXPECT_NEAR(overlay->layer()->presentationLayer()->opacity(), 0.0, 1e-6);
    EXPECT_EQ(events->count("didTake"), 0u) << "the photo is asked for once the white screen is up";

    // Completes the fade-in, after which the photo is requested.
    advance(0.1);
    auto photo = waitForPhoto();
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->imageOrientation(), UIImageOrientation::leftMirrored);
    // Fading out sets alpha to 0 at once, but the view stays in place until the animation ends 0.1
    // s later.
    EXPECT_DOUBLE_EQ(overlay->alpha(), 0.0);
    EXPECT_EQ(overlay->superview(), controller->previewLayer);
    advance(0.1);
    EXPECT_EQ(overlay->superview(), nullptr);
}

// The white screen belongs to the front camera. A rear camera without a flash does not fall back
// to it.
TEST_F(PhotoAndRecordingTest, FlashOnARearCameraWithoutOneTakesAPlainPhoto)
{
    changeCameras([](CaptureCameraProfile& rear, CaptureCameraProfile&) { rear.hasFlash = false; });
    showWith(CameraSelection::rear, true);
    controller->takePhoto();
    EXPECT_THAT(overlays(), IsEmpty());
    ASSERT_TRUE(waitForPhoto());
    EXPECT_EQ(controller->videoDevice.load()->flashMode(), AVCaptureFlashModeOff);
}

TEST_F(PhotoAndRecordingTest, PhotoRefusedWhileTheSessionIsStoppedClearsTheWhiteScreen)
{
    setFrontCameraSetting(true);
    makeController();
    controller->flashEnabled = true;
    // Loads the view without showing it, so the camera is set up but the session is not started.
    // The device check below makes sure the refusal comes from the stopped session and not from a
    // missing camera.
    load();
    ASSERT_TRUE(controller->videoDevice.load());
    controller->takePhoto();
    // The first 0.1 s fades the screen in and reaches the refusal; the second fades it out, so a
    // refused photo leaves no white view behind.
    advance(0.1);
    EXPECT_THAT(log.lines(), ElementsAre("[Shutter]: Cannot take photo. Capture session is not running"));
    advance(0.1);
    EXPECT_THAT(overlays(), IsEmpty());
    EXPECT_EQ(events->count("didTake"), 0u);
}

TEST_F(PhotoAndRecordingTest, NothingWithoutACameraDevice)
{
    // A camera with an unspecified position matches neither selection, so no device is found.
    // Unlike a stopped session, this prints nothing.
    changeCameras([](CaptureCameraProfile& rear, CaptureCameraProfile&) { rear.position = AVCaptureDevicePosition::unspecified; });
    makeController();
    show();
    controller->takePhoto();
    settle();
    EXPECT_THAT(log.lines(), IsEmpty());
    EXPECT_EQ(events->count("didTake"), 0u);
}

TEST_F(PhotoAndRecordingTest, RearRecordingKeepsTheTorchOnExactlyWhileRecording)
{
    showWith(CameraSelection::rear, true);
    auto torch = AVCaptureDevice::defaultDeviceWithMediaType(AVMediaTypeVideo);
    EXPECT_EQ(torch->torchMode(), AVCaptureTorchModeOff);
    controller->startVideoRecording();
    // The torch is lit within the start call, before the recording has begun.
    EXPECT_EQ(torch->torchMode(), AVCaptureTorchModeOn);
    EXPECT_FLOAT_EQ(torch->torchLevel(), 1.0f);
    EXPECT_TRUE(controller->isCameraTorchOn);
    ASSERT_TRUE(Dispatch::runUntil([&] { return events->count("didBeginRecording") == 1; }));
    EXPECT_EQ(events->named("didBeginRecording")[0].camera, CameraSelection::rear);
    EXPECT_TRUE(events->named("didBeginRecording")[0].onMainThread);

    advance(0.5);
    controller->stopVideoRecording();
    // Both the torch and the recording flag are cleared by the stop call, while the file is
    // finished later.
    EXPECT_EQ(torch->torchMode(), AVCaptureTorchModeOff);
    EXPECT_FALSE(controller->isCameraTorchOn);
    EXPECT_FALSE(controller->isVideoRecording);
    auto url = waitForMovie();
    ASSERT_TRUE(url);
    // A superset, since the session's own start is reported to the same delegate.
    EXPECT_THAT(events->names(), testing::IsSupersetOf({ "didBeginRecording", "didFinishRecording", "didFinishProcessVideo" }));
    EXPECT_TRUE(events->named("didFinishProcessVideo")[0].onMainThread);

    // "<temporary directory>/<UUID>.mov"
    EXPECT_EQ(stringByDeletingLastPathComponent(url->path()), stringByDeletingLastPathComponent(stringByAppendingPathComponent(NSTemporaryDirectory(), "x")));
    std::string name = lastPathComponent(url->path());
    EXPECT_EQ(pathExtension(name), "mov");
    // Parsing the name and printing it again must give the same text, which proves both that it is
    // a UUID and that its letters are upper case.
    auto uuid = NSUUID::UUIDWithString(stringByDeletingPathExtension(name));
    ASSERT_TRUE(uuid) << name;
    EXPECT_EQ(uuid->UUIDString() + ".mov", name) << "upper-case canonical text";

    // The background task lasts from the start to the finish callback.
    settle();
    auto tasks = DeviceLog::events("background-task");
    ASSERT_EQ(tasks.size(), 2u);
    // "begin " is six characters, so substr(6) leaves the rest of the text, and the end event must
    // carry the same text. The rfind with position 0 is a starts-with test.
    EXPECT_EQ(tasks[0].detail.rfind("begin ", 0), 0u);
    EXPECT_EQ(tasks[1].detail, "end " + tasks[0].detail.substr(6));
    EXPECT_EQ(controller->backgroundRecordingID(), UIBackgroundTaskInvalid);
}

TEST_F(PhotoAndRecordingTest, FrontRecordingCoversThePreviewWithWhite)
{
    showWith(CameraSelection::front, true);
    controller->startVideoRecording();
    ASSERT_EQ(overlays().size(), 1u);
    auto overlay = overlays()[0];
    // Not fully opaque, unlike the photo's white screen, and applied without waiting for the
    // clock.
    EXPECT_NEAR(overlay->alpha(), 0.85, 1e-6);
    EXPECT_EQ(overlay->backgroundColor(), UIColor::whiteColor());
    EXPECT_FALSE(controller->isCameraTorchOn);
    ASSERT_TRUE(Dispatch::runUntil([&] { return controller->isVideoRecording.load(); }));
    auto connection = controller->movieFileOutput.load()->connectionWithMediaType(AVMediaTypeVideo);
    ASSERT_TRUE(connection);
    EXPECT_TRUE(connection->isVideoMirrored());
    // Tracking is off, so the connection records portrait; the mirroring comes from the front
    // camera.
    EXPECT_EQ(connection->videoOrientation(), AVCaptureVideoOrientationPortrait);

    advance(0.3);
    controller->stopVideoRecording();
    // At 0.05 s after the stop the view is still there and at 0.11 s it is gone, which brackets
    // the 0.1 s fade-out.
    advance(0.05);
    EXPECT_EQ(overlay->superview(), controller->previewLayer);
    advance(0.06);
    EXPECT_EQ(overlay->superview(), nullptr);
    ASSERT_TRUE(waitForMovie());
    EXPECT_EQ(events->named("didFinishRecording")[0].camera, CameraSelection::front);
}

TEST_F(PhotoAndRecordingTest, StartDuringARecordingStopsIt)
{
    showWith(CameraSelection::rear, false);
    controller->startVideoRecording();
    ASSERT_TRUE(Dispatch::runUntil([&] { return controller->isVideoRecording.load(); }));
    advance(0.3);
    // A start while recording acts as a stop. It must not begin a second file, hence one begin
    // event and one finished movie below.
    controller->startVideoRecording();
    ASSERT_TRUE(waitForMovie());
    settle();
    EXPECT_EQ(events->count("didBeginRecording"), 1u);
    EXPECT_EQ(events->count("didFinishProcessVideo"), 1u);
    EXPECT_FALSE(controller->movieFileOutput.load()->isRecording());
}

TEST_F(PhotoAndRecordingTest, TwoRecordingsMakeTwoFilesThatAreKept)
{
    showWith(CameraSelection::rear, false);
    record(0.3);
    // The first movie is awaited before the next start, since a start during a recording would
    // stop it instead.
    auto first = waitForMovie(1);
    record(0.3);
    auto second = waitForMovie(2);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->path(), second->path());
    // Lets queued work finish before looking at the disk, so a late clean-up of either file would
    // be noticed.
    settle();
    auto files = NSFileManager::defaultManager();
    EXPECT_TRUE(files->fileExistsAtPath(first->path()));
    EXPECT_TRUE(files->fileExistsAtPath(second->path()));
}

// With the view loaded but not shown, the start is refused with one printed line, and the stop
// finds no recording and prints nothing.
TEST_F(PhotoAndRecordingTest, RecordingNeedsARunningSessionAndStopNeedsARecording)
{
    makeController();
    load();
    controller->startVideoRecording();
    controller->stopVideoRecording();
    settle();
    EXPECT_THAT(log.lines(), ElementsAre("[Shutter]: Cannot start video recoding. Capture session is not running"));
    EXPECT_THAT(events->names(), IsEmpty());
}

TEST_F(PhotoAndRecordingTest, AFailedFileIsReportedAsAnError)
{
    showWith(CameraSelection::rear, false);
    // Set after the session runs, so the fault hits the movie file and not the set-up.
    Faults::set(Fault::diskFull, true);
    record(0.3);
    ASSERT_TRUE(Dispatch::runUntil([&] { return events->count("didFailToRecord") == 1; }));
    Faults::set(Fault::diskFull, false);
    EXPECT_EQ(events->count("didFinishProcessVideo"), 0u);
    auto failure = events->named("didFailToRecord")[0];
    ASSERT_TRUE(failure.error);
    EXPECT_TRUE(failure.onMainThread);
    EXPECT_TRUE(log.contains("[Shutter]: Movie file finishing error: " + failure.error->localizedDescription()));
}

TEST_F(PhotoAndRecordingTest, DisappearingTurnsTheTorchOff)
{
    showWith(CameraSelection::rear, true);
    controller->startVideoRecording();
    auto torch = AVCaptureDevice::defaultDeviceWithMediaType(AVMediaTypeVideo);
    ASSERT_EQ(torch->torchMode(), AVCaptureTorchModeOn);
    // Hiding the screen is enough to put the torch out; stopVideoRecording is not called.
    hide();
    EXPECT_EQ(torch->torchMode(), AVCaptureTorchModeOff);
    EXPECT_FALSE(controller->isCameraTorchOn);
}

TEST_F(PhotoAndRecordingTest, RefusedTorchIsPrintedAndStaysOff)
{
    showWith(CameraSelection::rear, true);
    Faults::set(Fault::torch, true);
    controller->startVideoRecording();
    EXPECT_FALSE(controller->isCameraTorchOn);
    auto lines = log.lines();
    ASSERT_FALSE(lines.empty());
    // The rest of the line is not pinned, just the prefix that the controller's messages share.
    EXPECT_EQ(lines.back().rfind("[Shutter]: ", 0), 0u);
    Faults::set(Fault::torch, false);
    // A torch that cannot be lit does not hold up the recording, which starts and yields a movie.
    ASSERT_TRUE(Dispatch::runUntil([&] { return controller->isVideoRecording.load(); }));
    advance(0.3);
    controller->stopVideoRecording();
    ASSERT_TRUE(waitForMovie());
}

} // namespace
