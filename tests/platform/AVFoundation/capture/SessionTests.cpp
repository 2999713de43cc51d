// The capture session: presets from the camera's formats, inputs and outputs with their
// connections, start and stop with their notifications, and the live preview.
#include "CaptureFixture.h"

#include <support/UprightWorld.h>

#include <AVFoundation/AVCaptureVideoPreviewLayer.h>
#include <AVFoundation/CaptureProfile.h>
#include <Dispatch/Clock.h>
#include <Dispatch/DispatchQueue.h>
#include <Foundation/NSNotificationCenter.h>

namespace {

using avtest::Outcome;
using SessionTest = avtest::CaptureTest;

TEST_F(SessionTest, PresetsComeFromTheCameraFormats)
{
    // The default back camera takes every preset; the front one stops at 1920 x 1080.
    for (const auto& preset : captureSessionPresets()) {
        SCOPED_TRACE(preset);
        // No input has been added yet, so the answer comes from the default camera.
        EXPECT_TRUE(session->canSetSessionPreset(preset));
    }
    EXPECT_FALSE(session->canSetSessionPreset("AVCaptureSessionPreset9999x9999"));

    auto front = AVCaptureDevice::defaultDeviceWithDeviceType(AVCaptureDeviceTypeBuiltInWideAngleCamera, AVMediaTypeVideo, AVCaptureDevicePositionFront);
    // From here on the session judges presets by the camera it has been given, so the 3840 x 2160
    // preset accepted above is now refused.
    session->addInput(AVCaptureDeviceInput::deviceInputWithDevice(front, nullptr));
    ASSERT_EQ(session->inputs().size(), 1u);
    EXPECT_FALSE(session->canSetSessionPreset(AVCaptureSessionPreset3840x2160));
    EXPECT_TRUE(session->canSetSessionPreset(AVCaptureSessionPreset1920x1080));
    EXPECT_TRUE(session->canSetSessionPreset(AVCaptureSessionPresetPhoto));
}

TEST_F(SessionTest, AProfileCanRefuseUltraHD)
{
    // A copy, so the shorter list of formats has no effect until the profile is registered.
    CaptureProfile profile = CaptureProfile::current();
    profile.cameras[0].formats = CaptureProfile::standardFormats(1920, 1080, 16);
    CaptureProfile::registerProfile("iphone-14", profile);
    CaptureDevices::reset();

    EXPECT_FALSE(session->canSetSessionPreset(AVCaptureSessionPreset3840x2160));
    // Setting a refused preset is ignored. No preset was set before, so the value that remains is
    // the one a new session starts with.
    session->setSessionPreset(AVCaptureSessionPreset3840x2160);
    EXPECT_EQ(session->sessionPreset(), AVCaptureSessionPresetHigh); // unchanged
    EXPECT_TRUE(session->canSetSessionPreset(AVCaptureSessionPreset1920x1080));
    // The registration is static and would outlast this test. The checks above are EXPECTs, so a
    // failing one does not skip this line, as an ASSERT would.
    CaptureProfile::forget("iphone-14");
}

TEST_F(SessionTest, InputsAndOutputsMakeConnections)
{
    auto back = AVCaptureDevice::defaultDeviceWithMediaType(AVMediaTypeVideo);
    auto camera = AVCaptureDeviceInput::deviceInputWithDevice(back, nullptr);
    auto movie = make<AVCaptureMovieFileOutput>();
    // The output goes in before any input, to show that a connection needs both and appears once
    // the camera is added.
    session->addOutput(movie);
    EXPECT_FALSE(movie->connectionWithMediaType(AVMediaTypeVideo)) << "no camera yet";
    EXPECT_FALSE(session->canAddOutput(make<AVCaptureMovieFileOutput>())) << "one output of a kind";

    session->addInput(camera);
    EXPECT_FALSE(session->canAddInput(camera));
    // A new input object for the same device is refused just like the same input added twice.
    EXPECT_FALSE(session->canAddInput(AVCaptureDeviceInput::deviceInputWithDevice(back, nullptr))) << "a second camera";
    auto video = movie->connectionWithMediaType(AVMediaTypeVideo);
    ASSERT_TRUE(video);
    EXPECT_TRUE(video->isVideoOrientationSupported());
    EXPECT_TRUE(video->isVideoStabilizationSupported());
    video->setPreferredVideoStabilizationMode(AVCaptureVideoStabilizationModeAuto);
    // Auto is only a preference; the active mode names the one actually chosen.
    EXPECT_EQ(video->activeVideoStabilizationMode(), AVCaptureVideoStabilizationModeStandard);
    EXPECT_FALSE(movie->connectionWithMediaType(AVMediaTypeAudio));

    // Removing the camera drops its connection; a new camera makes a new one.
    session->removeInput(camera);
    EXPECT_FALSE(movie->connectionWithMediaType(AVMediaTypeVideo));
    session->addInput(AVCaptureDeviceInput::deviceInputWithDevice(back, nullptr));
    auto again = movie->connectionWithMediaType(AVMediaTypeVideo);
    ASSERT_TRUE(again);
    // `video` still holds the dropped connection, so its address cannot be reused and the
    // comparison really tells two objects apart.
    EXPECT_NE(again, video);
}

TEST_F(SessionTest, StartAndStopPostOnTheCallingThread)
{
    struct Seen {
        std::string name;
        bool onQueue;
        bool fromSession;
    };
    // The observer runs on the session queue for the start and on the main thread for the stop, so
    // the list they share is locked.
    std::mutex lock;
    std::vector<Seen> seen;
    auto queue = DispatchQueue::make("session queue");
    auto record = [&](const Ref<NSNotification>& n) {
        std::lock_guard guard(lock);
        seen.push_back({ n->name(), DispatchQueue::current() == queue.get(), n->object() == session });
    };
    // With no queue given, the block runs on the thread that posts, which is what onQueue records.
    // With no object given, it hears every sender, so fromSession checks which one it was.
    auto started = NSNotificationCenter::defaultCenter()->addObserverForName(AVCaptureSessionDidStartRunningNotification, nullptr, nullptr, record);
    auto stopped = NSNotificationCenter::defaultCenter()->addObserverForName(AVCaptureSessionDidStopRunningNotification, nullptr, nullptr, record);

    Outcome<bool> running;
    // Capturing by reference is sound only because the test waits for `running`, which is set last
    // in the block.
    queue->async([&] {
        session->startRunning();
        session->startRunning(); // already running: nothing more
        running.set(session->isRunning());
    });
    ASSERT_TRUE(running.wait());
    EXPECT_TRUE(running.value());
    session->stopRunning(); // on the main thread this time
    EXPECT_FALSE(session->isRunning());
    session->stopRunning();

    std::lock_guard guard(lock);
    // Exactly two entries show that the repeated start and the repeated stop posted nothing. The
    // size is asserted before the entries are indexed.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].name, AVCaptureSessionDidStartRunningNotification);
    EXPECT_TRUE(seen[0].onQueue);
    EXPECT_TRUE(seen[0].fromSession);
    EXPECT_EQ(seen[1].name, AVCaptureSessionDidStopRunningNotification);
    EXPECT_FALSE(seen[1].onQueue);
}

TEST_F(SessionTest, TheFrontCamerasPreviewIsAMirror)
{
    // The layer is made before the session has a camera; its connection comes with the input that
    // configure() adds.
    auto preview = AVCaptureVideoPreviewLayer::layerWithSession(session);
    configure(AVCaptureSessionPreset640x480, AVCaptureDevicePositionFront, false);
    ASSERT_TRUE(preview->connection());
    EXPECT_TRUE(preview->connection()->automaticallyAdjustsVideoMirroring());
    // Nothing here asks for mirroring: the connection turns it on by itself for the front camera.
    EXPECT_TRUE(preview->connection()->isVideoMirrored());
    session->startRunning();
    // No time passes, yet the first picture is expected to be in place afterwards.
    Clock::advance(0);
    ASSERT_TRUE(preview->contents());
    EXPECT_EQ(preview->contentsOrientation(), CALayerContentsOrientation::leftMirrored);
    // Held upright, the mirrored portrait picture: the transpose of the sensor's.
    EXPECT_TRUE(upright::showsTheWorldUpright({ *preview->contents(), CGImagePropertyOrientation::LeftMirrored }, true));
}

TEST_F(SessionTest, PreviewShowsTheLivePictureTurnedByItsConnection)
{
    auto preview = AVCaptureVideoPreviewLayer::layerWithSession(session);
    preview->setVideoGravity(AVLayerVideoGravityResizeAspectFill);
    EXPECT_EQ(preview->contentsGravity(), CALayerContentsGravity::resizeAspectFill);
    EXPECT_FALSE(preview->connection()) << "no camera input yet";

    configure(AVCaptureSessionPreset640x480, AVCaptureDevicePositionBack, false);
    ASSERT_TRUE(preview->connection());
    EXPECT_EQ(preview->connection()->videoOrientation(), AVCaptureVideoOrientationPortrait);
    session->startRunning();
    Clock::advance(0);
    ASSERT_TRUE(preview->contents());
    // Kept to be compared with the picture shown a second later.
    const CGImageRef first = preview->contents();
    EXPECT_EQ(first->width(), 640u); // within the preview's 960 pixels
    EXPECT_EQ(first->height(), 480u);
    // The picture stays 640 wide and 480 high although the connection is portrait. The quarter
    // turn is left to the layer's contents orientation.
    EXPECT_EQ(preview->contentsOrientation(), CALayerContentsOrientation::right);

    EXPECT_TRUE(upright::showsTheWorldUpright({ *first, CGImagePropertyOrientation::Right }, false));

    // Mirroring flips the sensor picture about its long axis, then the orientation turns it: a
    // top-bottom flip in landscape.
    preview->connection()->setVideoOrientation(AVCaptureVideoOrientationLandscapeRight);
    preview->connection()->setVideoMirrored(true);
    Clock::advance(1.0);
    EXPECT_NE(preview->contents(), first) << "a new picture every frame";
    EXPECT_EQ(preview->contentsOrientation(), CALayerContentsOrientation::downMirrored);

    // Stopped, the picture stays as it was.
    session->stopRunning();
    const CGImageRef last = preview->contents();
    // Fifteen frame times at 30 frames a second, so a preview that was still live would have
    // replaced the picture.
    Clock::advance(0.5);
    EXPECT_EQ(preview->contents(), last);
}

} // namespace
