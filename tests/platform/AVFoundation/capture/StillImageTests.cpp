// Still capture: the latest frame at the preset's size as a JPEG sample buffer, on a platform
// thread, or an error when there is nothing to capture.
#include "CaptureFixture.h"

#include <AVFoundation/AVError.h>
#include <AVFoundation/media/SyntheticCamera.h>
#include <Dispatch/Clock.h>
#include <ImageIO/ImageOrientation.h>
#include <ImageIO/JPEGCodec.h>

#include <support/UprightWorld.h>

namespace {

using avtest::Outcome;
using StillImageTest = avtest::CaptureTest;

struct Answer {
    CMSampleBufferRef buffer;
    Ref<NSError> error;
};

Outcome<Answer>& capture(const Ref<AVCaptureStillImageOutput>& still, Outcome<Answer>& outcome)
{
    still->captureStillImageAsynchronouslyFromConnection(still->connectionWithMediaType(AVMediaTypeVideo),
        [&outcome](const CMSampleBufferRef& buffer, const Ref<NSError>& error) { outcome.set({ buffer, error }); });
    return outcome;
}

TEST_F(StillImageTest, CapturesTheLatestFrameAsAJPEGOfThePresetSize)
{
    configure(AVCaptureSessionPreset640x480);
    session->startRunning();
    Clock::advance(2.0);
    const double now = Clock::now();

    Outcome<Answer> answer;
    ASSERT_TRUE(capture(still, answer).wait());
    EXPECT_FALSE(answer.ranOnMainThread());
    ASSERT_TRUE(answer.value().buffer) << (answer.value().error ? answer.value().error->localizedDescription() : "");
    EXPECT_FALSE(answer.value().error);
    EXPECT_NEAR(CMTimeGetSeconds(CMSampleBufferGetPresentationTimeStamp(answer.value().buffer)), now, 1.0 / 30);

    auto jpeg = AVCaptureStillImageOutput::jpegStillImageNSDataRepresentation(answer.value().buffer);
    ASSERT_TRUE(jpeg);
    const std::span<const std::uint8_t> bytes(jpeg->bytes(), jpeg->length());
    auto decoded = imageio::decodeJPEG(bytes);
    ASSERT_TRUE(decoded.ok());
    const CGImage& image = *decoded.value().image;
    EXPECT_EQ(image.width(), 640u); // sensor pixels, never turned
    EXPECT_EQ(image.height(), 480u);
    // The connection's portrait orientation travels as the EXIF tag only.
    EXPECT_EQ(imageio::readJPEGOrientation(bytes), CGImagePropertyOrientation::Right);

    // The phone is held upright: shown by its tag, the photo is the world upright.
    EXPECT_TRUE(upright::showsTheWorldUpright({ image, CGImagePropertyOrientation::Right }, false));
}

TEST_F(StillImageTest, NothingToCaptureGivesAnError)
{
    configure(AVCaptureSessionPresetLow);
    Outcome<Answer> notRunning;
    ASSERT_TRUE(capture(still, notRunning).wait());
    EXPECT_FALSE(notRunning.value().buffer);
    ASSERT_TRUE(notRunning.value().error);
    EXPECT_EQ(notRunning.value().error->code(), AVErrorSessionNotRunning);
    EXPECT_FALSE(AVCaptureStillImageOutput::jpegStillImageNSDataRepresentation(nullptr));

    // A connection that is not this output's.
    session->startRunning();
    Outcome<Answer> foreign;
    still->captureStillImageAsynchronouslyFromConnection(movie->connectionWithMediaType(AVMediaTypeVideo),
        [&](const CMSampleBufferRef& buffer, const Ref<NSError>& error) { foreign.set({ buffer, error }); });
    ASSERT_TRUE(foreign.wait());
    EXPECT_FALSE(foreign.value().buffer);
    EXPECT_TRUE(foreign.value().error);
}

TEST_F(StillImageTest, ThePhotoPresetGivesFullSizePictures)
{
    configure(AVCaptureSessionPresetPhoto, AVCaptureDevicePositionFront, false);
    session->startRunning();
    Outcome<Answer> answer;
    ASSERT_TRUE(capture(still, answer).wait(60));
    ASSERT_TRUE(answer.value().buffer);
    EXPECT_EQ(answer.value().buffer->width(), 3088);
    EXPECT_EQ(answer.value().buffer->height(), 2320);
}

} // namespace
