// The session set-up on the session queue, the background-audio preference and the settings
// prompt.
#include "ShutterViewController.h"

#include <AVFoundation/AVAudioSession.h>
#include <AVFoundation/AVVideoSettings.h>
#include <Foundation/Log.h>

#include <string>

// Builds the session once access is settled: any setupResult other than success leaves it
// untouched. Inputs are added before outputs, because an output gets its video connection from a
// camera input already present, and configureVideoOutput looks for that connection at once.
void ShutterViewController::configureSession()
{
    if (setupResult != SessionSetupResult::success)
        return;
    currentCamera = defaultCamera.load();
    session->beginConfiguration();
    configureVideoPreset();
    addVideoInput();
    // When the camera input could not be added, addVideoInput has already closed the
    // transaction; the rest of the set-up then runs outside one (the extra commit is harmless).
    addAudioInput();
    configureVideoOutput();
    configurePhotoOutput();
    session->commitConfiguration();
}

// Chooses by currentCamera, so it has to run after that is set, both here at set-up and in
// switchCamera. The front camera ignores videoQuality; the rear one uses it if the session accepts
// the preset and otherwise falls back to High.
void ShutterViewController::configureVideoPreset()
{
    if (currentCamera == CameraSelection::front) {
        session->setSessionPreset(AVCaptureSessionPresetHigh);
        return;
    }
    AVCaptureSessionPreset wanted = videoInputPresetFromVideoQuality(videoQuality);
    session->setSessionPreset(session->canSetSessionPreset(wanted) ? wanted : AVCaptureSessionPreset(AVCaptureSessionPresetHigh));
}

void ShutterViewController::addVideoInput()
{
    auto position = currentCamera == CameraSelection::front ? AVCaptureDevicePositionFront : AVCaptureDevicePositionBack;
    auto device = AVCaptureDevice::defaultDeviceWithDeviceType(AVCaptureDeviceTypeBuiltInWideAngleCamera, AVMediaTypeVideo, position);
    // Stored before the null check, so after a failed lookup takePhoto and the tap to focus find
    // no device and return, instead of using the previous camera.
    videoDevice = device;
    if (!device)
        return;

    Ref<NSError> error;
    // Failing to get the lock costs only this tuning; the input is still created and added below.
    if (device->lockForConfiguration(&error)) {
        if (device->isFocusModeSupported(AVCaptureFocusModeContinuousAutoFocus)) {
            device->setFocusMode(AVCaptureFocusModeContinuousAutoFocus);
            // Asked only within continuous autofocus: smooth focusing slows the lens movement so
            // that refocusing shows less in a video.
            if (device->isSmoothAutoFocusSupported())
                device->setSmoothAutoFocusEnabled(true);
        }
        if (device->isExposureModeSupported(AVCaptureExposureModeContinuousAutoExposure))
            device->setExposureMode(AVCaptureExposureModeContinuousAutoExposure);
        if (device->isWhiteBalanceModeSupported(AVCaptureWhiteBalanceModeContinuousAutoWhiteBalance))
            device->setWhiteBalanceMode(AVCaptureWhiteBalanceModeContinuousAutoWhiteBalance);
        if (device->isLowLightBoostSupported() && lowLightBoost)
            device->setAutomaticallyEnablesLowLightBoostWhenAvailable(true);
        device->unlockForConfiguration();
    } else {
        Log::print("[Shutter]: Error locking configuration");
    }

    Ref<NSError> inputError;
    auto input = AVCaptureDeviceInput::initWithDevice(device, &inputError);
    if (!input) {
        Log::print("[Shutter]: Could not create video device input: " + (inputError ? inputError->localizedDescription() : std::string()));
        // Recorded so that a later configureSession returns at once instead of building on a
        // session without a camera.
        setupResult = SessionSetupResult::configurationFailed;
        return;
    }
    if (session->canAddInput(input)) {
        session->addInput(input);
        videoDeviceInput = input;
        return;
    }
    Log::print("[Shutter]: Could not add video device input to the session");
    // Logs whether the session would take the preset for videoQuality, as a hint to why the input
    // was refused.
    Log::print(session->canSetSessionPreset(videoInputPresetFromVideoQuality(videoQuality)) ? "true" : "false");
    setupResult = SessionSetupResult::configurationFailed;
    session->commitConfiguration();
}

// Each failure here is logged and leaves setupResult alone, so a missing or refused microphone
// does not stop the camera from working.
void ShutterViewController::addAudioInput()
{
    if (!audioEnabled)
        return;
    auto microphone = AVCaptureDevice::defaultDeviceWithMediaType(AVMediaTypeAudio);
    if (!microphone) {
        Log::print("[Shutter]: Could not find an audio device");
        return;
    }
    Ref<NSError> error;
    auto input = AVCaptureDeviceInput::initWithDevice(microphone, &error);
    if (!input) {
        Log::print("[Shutter]: Could not create audio device input: " + (error ? error->localizedDescription() : std::string()));
        return;
    }
    if (!session->canAddInput(input)) {
        Log::print("[Shutter]: Could not add audio device input to the session");
        return;
    }
    session->addInput(input);
}

void ShutterViewController::configureVideoOutput()
{
    auto output = make<AVCaptureMovieFileOutput>();
    if (!session->canAddOutput(output))
        return;
    session->addOutput(output);
    // Looked up only after addOutput, since the session forms the connection when the output joins
    // it. Without a camera input there is none, and stabilisation is skipped.
    if (auto connection = output->connectionWithMediaType(AVMediaTypeVideo)) {
        if (connection->isVideoStabilizationSupported())
            connection->setPreferredVideoStabilizationMode(AVCaptureVideoStabilizationModeAuto);
    }
    // Published last, once the output belongs to the session. If it was refused, the member is not
    // set here, and startVideoRecording returns early when it finds none.
    movieFileOutput = output;
}

void ShutterViewController::configurePhotoOutput()
{
    auto output = make<AVCaptureStillImageOutput>();
    if (!session->canAddOutput(output))
        return;
    // processPhoto decodes JPEG data, so the output must deliver that format; another codec here
    // would break the capture path.
    output->setOutputSettings({ { AVVideoCodecKey, AVVideoCodecJPEG } });
    session->addOutput(output);
    photoFileOutput = output;
}

void ShutterViewController::setBackgroundAudioPreference()
{
    if (!allowBackgroundAudio || !audioEnabled)
        return;
    constexpr AVAudioSessionCategoryOptions options = AVAudioSessionCategoryOptionMixWithOthers
        | AVAudioSessionCategoryOptionAllowBluetooth | AVAudioSessionCategoryOptionAllowBluetoothA2DP
        | AVAudioSessionCategoryOptionAllowAirPlay;
    // Pins the combined bits at compile time: 0x01 for mixing, 0x04 for Bluetooth, 0x20 for A2DP
    // and 0x40 for AirPlay add up to 0x65.
    static_assert(options == 0x65);
    Ref<NSError> error;
    // The capture session would otherwise configure the audio session itself and could undo the
    // category just set. That automatic handling is switched off only after the category was
    // accepted, so on failure the session still manages its own audio.
    if (AVAudioSession::sharedInstance()->setCategory(AVAudioSessionCategoryPlayAndRecord, AVAudioSessionModeDefault, options, &error))
        session->setAutomaticallyConfiguresApplicationAudioSession(false);
    else
        Log::print("[Shutter]: Failed to set background audio preference");
}
