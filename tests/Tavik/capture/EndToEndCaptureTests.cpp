// A small camera screen on the capture engine, end to end on the synthetic camera: it takes a
// photo and records a two-second movie, with the device held upside down and orientation
// tracking on.
#include "ControllerFixture.h"

#include <AVFoundation/media/MovieReader.h>
#include <Foundation/Device.h>

#include <support/UprightWorld.h>

namespace {

// Configures the controller the way a camera screen does: before the base viewDidLoad queues
// the session set-up.
class CaptureTestHost : public ShutterViewController {
public:
    OBJC_CLASS(CaptureTestHost, ShutterViewController)

    void viewDidLoad() override
    {
        setShouldUseDeviceOrientation(true);
        audioEnabled = true;
        videoQuality = VideoQuality::resolution640x480;
        ShutterViewController::viewDidLoad();
    }
};

class EndToEndCaptureTest : public ControllerFixture {
protected:
    // Records for `seconds` on the manual clock; the movie's host path, or nothing.
    std::optional<std::string> record(ShutterViewController& host, double seconds)
    {
        host.startVideoRecording();
        if (!Dispatch::runUntil([&] { return host.isVideoRecording.load(); }))
            return std::nullopt;
        advance(seconds);
        host.stopVideoRecording();
        if (!Dispatch::runUntil([&] { return events->count("didFinishProcessVideo") == 1; }))
            return std::nullopt;
        return Device::hostPath(events->named("didFinishProcessVideo")[0].url->path());
    }
};

TEST_F(EndToEndCaptureTest, PhotoAndTwoSecondMovieCarryTheTrackedOrientation)
{
    ScriptedAccelerometer::set({ 0, 1, 0 }); // upside down
    auto host = make<CaptureTestHost>();
    controller = host;
    host->cameraDelegate = Weak<ShutterViewControllerDelegate>(receiver);
    showRunning();
    advance(0.1); // the first accelerometer sample
    ASSERT_EQ(host->orientation->deviceOrientation(), UIDeviceOrientation::portraitUpsideDown);

    host->takePhoto();
    ASSERT_TRUE(Dispatch::runUntil([&] { return events->count("didTake") == 1; }));
    auto photo = events->named("didTake")[0];
    EXPECT_TRUE(photo.onMainThread);
    ASSERT_TRUE(photo.photo);
    EXPECT_EQ(photo.photo->imageOrientation(), UIImageOrientation::left);
    EXPECT_EQ(photo.photo->CGImage()->width(), 640u);
    EXPECT_EQ(photo.photo->CGImage()->height(), 480u);

    host->startVideoRecording();
    ASSERT_TRUE(Dispatch::runUntil([&] { return host->isVideoRecording.load(); }));
    advance(2.0);
    host->stopVideoRecording();
    ASSERT_TRUE(Dispatch::runUntil([&] { return events->count("didFinishProcessVideo") == 1; }));
    auto url = events->named("didFinishProcessVideo")[0].url;
    ASSERT_TRUE(url);

    auto path = Device::hostPath(url->path());
    ASSERT_TRUE(path);
    MovieInfo info = readMovieInfo(*path);
    EXPECT_NEAR(info.duration, 2.0, 0.1);
    ASSERT_EQ(info.videoTracks.size(), 1u);
    ASSERT_EQ(info.audioTracks.size(), 1u);
    const auto& video = info.videoTracks[0];
    EXPECT_EQ(video.width, 640);
    EXPECT_EQ(video.height, 480);
    // Device upside down: the recording is portrait upside down, a three-quarter turn of the
    // sensor picture, not mirrored (rear camera).
    auto expected = transformForOrientation({ rotationDegreesForVideoOrientation(AVCaptureVideoOrientationPortraitUpsideDown), false }, 640, 480);
    ASSERT_TRUE(expected);
    EXPECT_EQ(video.preferredTransform, *expected);
    EXPECT_FALSE(video.preferredTransform.isIdentity());

    auto reader = MovieReader::open(*path);
    ASSERT_TRUE(reader.ok());
    auto frame = reader.value()->frameAt(1.0);
    ASSERT_TRUE(frame.ok());
    EXPECT_EQ(frame.value().image->width(), 640u);
}

TEST_F(EndToEndCaptureTest, FrontMovieIsMirroredInItsDisplayMatrix)
{
    setFrontCameraSetting(true);
    auto host = make<CaptureTestHost>();
    controller = host;
    host->cameraDelegate = Weak<ShutterViewControllerDelegate>(receiver);
    showRunning();
    advance(0.1);
    auto path = record(*host, 0.5);
    ASSERT_TRUE(path);
    MovieInfo info = readMovieInfo(*path);
    ASSERT_EQ(info.videoTracks.size(), 1u);
    const auto& video = info.videoTracks[0];
    auto expected = transformForOrientation({ rotationDegreesForVideoOrientation(AVCaptureVideoOrientationPortrait), true }, video.width, video.height);
    ASSERT_TRUE(expected);
    EXPECT_EQ(video.preferredTransform, *expected);
}

TEST_F(EndToEndCaptureTest, PhotosAndMoviesShowTheWorldUprightInEveryPosture)
{
    // Tracking on; the photo shown by its orientation flag and the movie by its display matrix
    // both show the synthetic world upright, and as in a mirror from the front camera.
    struct Case {
        const char* what;
        CMAcceleration gravity;
        bool front;
    } cases[] = {
        { "rear, held upright", { 0, -1, 0 }, false },
        { "rear, top to the left", { -1, 0, 0 }, false },
        { "rear, top to the right", { 1, 0, 0 }, false },
        { "front, held upright", { 0, -1, 0 }, true },
        { "front, top to the left", { -1, 0, 0 }, true },
        { "front, upside down", { 0, 1, 0 }, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        events->clear();
        setFrontCameraSetting(c.front);
        ScriptedAccelerometer::set(c.gravity);
        auto host = make<CaptureTestHost>();
        controller = host;
        host->cameraDelegate = Weak<ShutterViewControllerDelegate>(receiver);
        showRunning();
        advance(0.1); // the first accelerometer sample

        host->takePhoto();
        ASSERT_TRUE(Dispatch::runUntil([&] { return events->count("didTake") == 1; }));
        auto photo = events->named("didTake")[0].photo;
        ASSERT_TRUE(photo);
        EXPECT_TRUE(upright::showsTheWorldUpright({ *photo->CGImage(), UIImageOrientationToPropertyOrientation(photo->imageOrientation()) }, c.front))
            << "the photo";

        auto path = record(*host, 0.5);
        ASSERT_TRUE(path);
        auto reader = MovieReader::open(*path);
        ASSERT_TRUE(reader.ok());
        auto frame = reader.value()->frameAt(0.25, FrameTolerance::exact(), FrameOrientation::Shown);
        ASSERT_TRUE(frame.ok());
        EXPECT_TRUE(upright::showsTheWorldUpright({ *frame.value().image }, c.front)) << "the movie";
        TearDown();
    }
}

} // namespace
