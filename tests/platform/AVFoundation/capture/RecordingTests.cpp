// Movie recording: frames and sound of [start, stop) on the process clock into a QuickTime file
// whose display matrix is the connection's orientation and mirroring (the world upright), and the delegate's
// finish callback on a platform thread, with an error when the recording failed.
#include "CaptureFixture.h"

#include <AVFoundation/AVAsset.h>
#include <AVFoundation/AVError.h>
#include <AVFoundation/media/MediaTransform.h>
#include <AVFoundation/media/MovieReader.h>
#include <AVFoundation/media/MovieTimeline.h>
#include <Dispatch/Clock.h>
#include <CoreMotion/ScriptedAccelerometer.h>
#include <Dispatch/DispatchQueue.h>

#include <support/UprightWorld.h>

#include <functional>

namespace {

using avtest::Outcome;

// What one finish callback delivered, kept together so that a test waits for a single value. Of
// the connections only the number is kept.
struct Finished {
    Ref<NSURL> url;
    Ref<NSError> error;
    std::size_t connections = 0;
};

// Turns the two callbacks, which arrive on another thread, into outcomes a test can wait for. An
// outcome stands for one recording, so a test that makes several recordings gives each its own
// delegate.
class Delegate : public AVCaptureFileOutputRecordingDelegate {
public:
    void captureOutputDidStartRecording(AVCaptureFileOutput*, const Ref<NSURL>& url, const std::vector<Ref<AVCaptureConnection>>&) override
    {
        started.set(url);
    }
    void captureOutputDidFinishRecording(AVCaptureFileOutput*, const Ref<NSURL>& url,
        const std::vector<Ref<AVCaptureConnection>>& connections, const Ref<NSError>& error) override
    {
        finished.set({ url, error, connections.size() });
    }
    Outcome<Ref<NSURL>> started;
    Outcome<Finished> finished;
};

class RecordingTest : public avtest::CaptureTest {
protected:
    Ref<NSURL> url(const char* name = "clip.mov") { return NSURL::fileURLWithPath(std::string("/var/mobile/Movies/") + name); }
    std::shared_ptr<Delegate> delegate = std::make_shared<Delegate>();

    // Reads the movie back from the file on the host. A failed read is recorded as a non-fatal
    // failure and gives a default timeline, so the caller goes on and its own checks run on that.
    MovieTimeline timeline(const char* name = "clip.mov")
    {
        auto read = readMovieTimeline(host(std::string("/var/mobile/Movies/") + name).string());
        EXPECT_TRUE(read.ok()) << (read.ok() ? "" : read.error().description());
        return read.ok() ? read.value() : MovieTimeline {};
    }
};

// What every complete recording of `seconds` looks like: a frame every 1/30 s from 0 without a
// hole, sound from 0 that ends with the pictures.
void expectComplete(const MovieTimeline& movie, double seconds)
{
    const double frame = 1.0 / 30;
    // Half a second should hold 15 frames and two seconds 60. One frame either way is allowed,
    // because a recording need not start or stop exactly on a frame.
    EXPECT_NEAR(static_cast<double>(movie.videoFrameTimes.size()), seconds * 30, 1.0);
    ASSERT_TRUE(movie.videoStart());
    EXPECT_NEAR(*movie.videoStart(), 0, 1e-6) << "the first frame is at 0";
    // One missing frame would leave a gap of 2/30 s, about 0.067, well over the limit of about
    // 0.034.
    EXPECT_LE(movie.longestVideoGap(), frame + 1e-3) << "a hole in the video";
    // The values are read through the optionals below, so both must be present. A failed ASSERT
    // only leaves this helper; the calling test carries on after it.
    ASSERT_TRUE(movie.audioStart && movie.audioEnd);
    EXPECT_NEAR(*movie.audioStart, *movie.videoStart(), 1e-3) << "video and audio start together";
    EXPECT_NEAR(*movie.audioEnd, *movie.videoEnd(), frame) << "video and audio end together";
}

TEST_F(RecordingTest, RecordsTheFramesBetweenStartAndStopShownUprightInEveryPosture)
{
    // The phone held as the gravity says, the connection oriented as the camera screen orients a
    // recording for that posture; the movie, turned by its display matrix, shows the world
    // upright, and as in a mirror from the front camera.
    struct Case {
        const char* what;
        CMAcceleration gravity;
        AVCaptureDevicePosition camera;
        AVCaptureVideoOrientation orientation;
    } cases[] = {
        { "rear camera held upright", { 0, -1, 0 }, AVCaptureDevicePositionBack, AVCaptureVideoOrientationPortrait },
        { "rear camera, top to the left", { -1, 0, 0 }, AVCaptureDevicePositionBack, AVCaptureVideoOrientationLandscapeRight },
        { "rear camera upside down", { 0, 1, 0 }, AVCaptureDevicePositionBack, AVCaptureVideoOrientationPortraitUpsideDown },
        { "front camera held upright", { 0, -1, 0 }, AVCaptureDevicePositionFront, AVCaptureVideoOrientationPortrait },
        { "front camera, top to the right", { 1, 0, 0 }, AVCaptureDevicePositionFront, AVCaptureVideoOrientationLandscapeLeft },
        { "front camera, top to the left", { -1, 0, 0 }, AVCaptureDevicePositionFront, AVCaptureVideoOrientationLandscapeRight },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a new session: configure() adds a camera, and a session that already has
        // one refuses a second.
        SetUp();
        // Set before the session starts, so that the frames of this case are taken in this posture
        // from the first one on.
        ScriptedAccelerometer::set(c.gravity);
        // The outcomes of the previous case are already set, so waiting on the old delegate would
        // not wait for this recording.
        delegate = std::make_shared<Delegate>();
        const bool front = c.camera == AVCaptureDevicePositionFront;
        configure(AVCaptureSessionPreset640x480, c.camera);
        auto connection = movie->connectionWithMediaType(AVMediaTypeVideo);
        ASSERT_TRUE(connection);
        connection->setVideoOrientation(c.orientation);
        connection->setVideoMirrored(front);
        session->startRunning();
        Clock::advance(0.2); // frames before the start are not recorded

        movie->startRecordingToOutputFileURL(url(), delegate);
        EXPECT_TRUE(movie->isRecording());
        // The clock moves only after the start has been reported, so the half second that follows
        // lies wholly inside the recording.
        ASSERT_TRUE(delegate->started.wait());
        Clock::advance(0.5);
        movie->stopRecording();
        EXPECT_FALSE(movie->isRecording());
        ASSERT_TRUE(delegate->finished.wait());
        EXPECT_FALSE(delegate->finished.ranOnMainThread());
        const Finished done = delegate->finished.value();
        ASSERT_FALSE(done.error) << done.error->localizedDescription();
        EXPECT_TRUE(done.url->isEqual(url().get()));
        EXPECT_EQ(done.connections, 2u); // video and audio

        auto asset = AVURLAsset::URLAssetWithURL(url());
        EXPECT_NEAR(CMTimeGetSeconds(asset->duration()), 0.5, 0.05);
        auto video = asset->tracksWithMediaType(AVMediaTypeVideo);
        ASSERT_EQ(video.size(), 1u);
        // The size stays 640 x 480 for the portrait cases too. The turn is carried by the display
        // matrix alone, which is why the picture is checked separately below.
        EXPECT_EQ(video[0]->naturalSize(), (CGSize { 640, 480 })) << "sensor pixels, never turned";
        EXPECT_EQ(asset->tracksWithMediaType(AVMediaTypeAudio).size(), 1u);
        expectComplete(timeline(), 0.5);

        auto reader = MovieReader::open(host("/var/mobile/Movies/clip.mov").string());
        ASSERT_TRUE(reader.ok());
        // The middle of the recording: with frames at multiples of 1/30 s, 0.25 falls at 7.5 and
        // so within frame 7. The frame is asked for as shown, which brings the display matrix into
        // the check.
        auto shown = reader.value()->frameAt(0.25, FrameTolerance::exact(), FrameOrientation::Shown);
        ASSERT_TRUE(shown.ok());
        EXPECT_TRUE(upright::showsTheWorldUpright({ *shown.value().image }, front));
        TearDown();
    }
    // The gravity is set through a static call and does not belong to the session, so the last
    // case's posture is cleared here.
    ScriptedAccelerometer::reset();
}

TEST_F(RecordingTest, TwoRecordingsMakeTwoFilesAndASecondStartIsRefused)
{
    configure(AVCaptureSessionPresetLow, AVCaptureDevicePositionBack, false);
    session->startRunning();
    movie->startRecordingToOutputFileURL(url("one.mov"), delegate);
    // The refused start gets its own delegate, so its error cannot be mistaken for the result of
    // the recording that is still running.
    auto second = std::make_shared<Delegate>();
    movie->startRecordingToOutputFileURL(url("two.mov"), second);
    // The refusal comes through the finish callback, and without the clock moving on.
    ASSERT_TRUE(second->finished.wait());
    ASSERT_TRUE(second->finished.value().error);
    EXPECT_EQ(second->finished.value().error->code(), AVErrorOperationNotAllowed);
    Clock::advance(0.2);
    movie->stopRecording();
    ASSERT_TRUE(delegate->finished.wait());
    // The refused start must leave the first recording untouched, so that one still finishes
    // without an error.
    EXPECT_FALSE(delegate->finished.value().error);

    auto third = std::make_shared<Delegate>();
    movie->startRecordingToOutputFileURL(url("three.mov"), third);
    Clock::advance(0.2);
    session->stopRunning(); // a stopping session ends the recording
    EXPECT_FALSE(movie->isRecording());
    ASSERT_TRUE(third->finished.wait());
    EXPECT_FALSE(third->finished.value().error);
    EXPECT_TRUE(std::filesystem::exists(host("/var/mobile/Movies/one.mov")));
    EXPECT_TRUE(std::filesystem::exists(host("/var/mobile/Movies/three.mov")));
    // The session was configured without a microphone, so the movie has no sound track.
    EXPECT_FALSE(AVURLAsset::URLAssetWithURL(url("three.mov"))->tracksWithMediaType(AVMediaTypeAudio).size());
}

TEST_F(RecordingTest, FailuresEndWithAnError)
{
    struct Case {
        const char* what;
        std::string path;
        // Null when nothing changes during the recording.
        std::function<void()> during; // while recording
        long code;
        // Only true is checked. False makes no claim about whether a file is left behind.
        bool partialFile;
    } cases[] = {
        { "the disk fills up", "/var/mobile/Movies/full.mov", [] { Faults::set(Fault::diskFull, true); }, AVErrorDiskFull, true },
        { "a folder that does not exist", "/var/mobile/Missing/clip.mov", nullptr, AVErrorUnknown, false },
        { "a path that leaves the device", "/../../outside.mov", nullptr, AVErrorUnknown, false },
        { "the disk is full from the start", "/var/mobile/Movies/never.mov", nullptr, AVErrorDiskFull, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        delegate = std::make_shared<Delegate>();
        configure(AVCaptureSessionPresetLow);
        session->startRunning();
        // This case is picked out by its text, because its fault must be in place before the
        // start, while `during` runs only after 0.2 s. Rewording the case means changing this
        // comparison as well.
        if (std::string(c.what) == "the disk is full from the start")
            Faults::set(Fault::diskFull, true);
        movie->startRecordingToOutputFileURL(NSURL::fileURLWithPath(c.path), delegate);
        // About six frames go by before `during` runs, so the disk that fills up does so in the
        // middle of a recording and there is something to leave in the partial file.
        Clock::advance(0.2);
        if (c.during)
            c.during();
        // Further frames must arrive after the fault is set, since writing them is what meets the
        // full disk.
        Clock::advance(0.2);
        movie->stopRecording();
        ASSERT_TRUE(delegate->finished.wait());
        EXPECT_FALSE(delegate->finished.ranOnMainThread());
        const Ref<NSError> error = delegate->finished.value().error;
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain(), AVFoundationErrorDomain);
        EXPECT_EQ(error->code(), c.code);
        if (c.partialFile) {
            EXPECT_TRUE(std::filesystem::exists(host(c.path))) << "the partial file stays for the caller";
        }
        TearDown();
    }
}

TEST_F(RecordingTest, StartedFromASessionQueueTheRecordingIsCompleteAndTheSameEveryTime)
{
    // As the camera screen does it: the start runs on a serial queue while the main thread moves
    // the clock on, and the file takes real time to open.
    configure(AVCaptureSessionPresetMedium);
    session->startRunning();
    auto sessionQueue = DispatchQueue::make("session queue");
    std::vector<double> first;
    for (const char* name : { "one.mov", "two.mov" }) {
        SCOPED_TRACE(name);
        auto done = std::make_shared<Delegate>();
        // Counted in frames of 1/30 s from the start of the session, the first recording begins at
        // 9.3 and the second at 78.6. They begin at different points between frames and must still
        // give equal times.
        Clock::advance(0.31); // the next start falls between two frames
        // The name and the delegate are captured by value, as the block may run later than this
        // line. The wait for the finish callback below keeps the fixture alive long enough for
        // `this`.
        sessionQueue->async([this, name, done] { movie->startRecordingToOutputFileURL(url(name), done); });
        // Nothing waits for the started callback here, so the clock may be asked to move before
        // the block has opened the file. The recording must cover the full two seconds all the
        // same.
        Clock::advance(2.0);
        movie->stopRecording();
        ASSERT_TRUE(done->finished.wait());
        ASSERT_FALSE(done->finished.value().error);

        const MovieTimeline recorded = timeline(name);
        expectComplete(recorded, 2.0);
        // Exactly 2.0 x 30 frames, stricter than expectComplete(), which lets one frame more or
        // less pass.
        EXPECT_EQ(recorded.videoFrameTimes.size(), 60u);

        // The same frames at the same times, however the threads ran: the clock stood still
        // while the file opened.
        if (first.empty())
            first = recorded.videoFrameTimes;
        else
            EXPECT_EQ(recorded.videoFrameTimes, first);
    }
}

TEST_F(RecordingTest, TooShortARecordingGivesNoMovie)
{
    struct Case {
        const char* what;
        double seconds;
        long code; // 0: a movie
        // Compared only when a movie is expected; for the error cases it is not read.
        std::size_t frames;
    } cases[] = {
        { "stopped at once", 0, AVErrorNoDataCaptured, 0 },
        { "one frame", 1.0 / 30, AVErrorNoDataCaptured, 0 },
        { "two frames", 2.0 / 30, 0, 2 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        delegate = std::make_shared<Delegate>();
        configure(AVCaptureSessionPresetLow);
        session->startRunning();
        // With frames every 0.033 s, a start at 0.01 makes the lengths count whole frames:
        // stopping at 0.043 takes in one frame, and stopping at 0.077 takes in two. A single frame
        // is still expected to end as no data.
        Clock::advance(0.01); // between two frames
        movie->startRecordingToOutputFileURL(url(), delegate);
        Clock::advance(c.seconds);
        movie->stopRecording();
        ASSERT_TRUE(delegate->finished.wait());
        const Ref<NSError> error = delegate->finished.value().error;
        if (c.code) {
            ASSERT_TRUE(error);
            EXPECT_EQ(error->code(), c.code);
        } else {
            ASSERT_FALSE(error) << error->localizedDescription();
            EXPECT_EQ(timeline().videoFrameTimes.size(), c.frames);
        }
        TearDown();
    }
}

TEST_F(RecordingTest, OnTheRealClockTheRecordingIsCompleteToo)
{
    configure(AVCaptureSessionPresetLow);
    // Puts the manual clock back on every way out of the test, a failed ASSERT included, and does
    // so before the fixture's TearDown() runs.
    struct RealClock {
        RealClock() { Clock::setManual(false); }
        ~RealClock() { Clock::setManual(true); }
    } real;
    session->startRunning();
    Clock::advance(0.05);
    const double began = Clock::now();
    movie->startRecordingToOutputFileURL(url(), delegate);
    Clock::advance(0.4);
    // On the real clock the wait need not last exactly 0.4 s, so the expected length is measured
    // around the recording.
    const double seconds = Clock::now() - began;
    movie->stopRecording();
    ASSERT_TRUE(delegate->finished.wait());
    // Stopped while the real clock is still in force; the guard brings the manual one back only at
    // the end of the scope.
    session->stopRunning();
    ASSERT_FALSE(delegate->finished.value().error);
    expectComplete(timeline(), seconds);
}

} // namespace
