#pragma once
// A capture session wired as the camera screen wires one: authorised camera and microphone, the
// back camera (or another) and the microphone as inputs, a movie-file and a still-image output.
#include "../AVTestSupport.h"

#include <AVFoundation/AVCaptureInput.h>
#include <AVFoundation/AVCaptureMovieFileOutput.h>
#include <AVFoundation/AVCaptureSession.h>
#include <AVFoundation/AVCaptureStillImageOutput.h>

namespace avtest {

class CaptureTest : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        allow("camera");
        allow("microphone");
        session = make<AVCaptureSession>();
    }
    void TearDown() override
    {
        if (session)
            session->stopRunning();
        DeviceTest::TearDown();
    }

    // Configures the session with `preset`, the camera at `position` and (when `audio`) the
    // microphone, and both outputs.
    void configure(const char* preset, AVCaptureDevicePosition position = AVCaptureDevicePositionBack, bool audio = true)
    {
        session->beginConfiguration();
        ASSERT_TRUE(session->canSetSessionPreset(preset)) << preset;
        session->setSessionPreset(preset);
        camera = AVCaptureDevice::defaultDeviceWithDeviceType(AVCaptureDeviceTypeBuiltInWideAngleCamera, AVMediaTypeVideo, position);
        ASSERT_TRUE(camera);
        auto input = AVCaptureDeviceInput::deviceInputWithDevice(camera, nullptr);
        ASSERT_TRUE(session->canAddInput(input));
        session->addInput(input);
        if (audio) {
            auto mic = AVCaptureDeviceInput::deviceInputWithDevice(AVCaptureDevice::defaultDeviceWithMediaType(AVMediaTypeAudio), nullptr);
            ASSERT_TRUE(session->canAddInput(mic));
            session->addInput(mic);
        }
        movie = make<AVCaptureMovieFileOutput>();
        ASSERT_TRUE(session->canAddOutput(movie));
        session->addOutput(movie);
        still = make<AVCaptureStillImageOutput>();
        ASSERT_TRUE(session->canAddOutput(still));
        still->setOutputSettings({ { AVVideoCodecKey, AVVideoCodecJPEG } });
        session->addOutput(still);
        session->commitConfiguration();
    }

    Ref<AVCaptureSession> session;
    Ref<AVCaptureDevice> camera;
    Ref<AVCaptureMovieFileOutput> movie;
    Ref<AVCaptureStillImageOutput> still;
};

} // namespace avtest
