// Photo capture, video recording, the flash and the torch.
#include "ShutterViewController.h"

#include <AVFoundation/AVError.h>
#include <Foundation/Log.h>
#include <Foundation/NSFileManager.h>
#include <Foundation/NSPathUtilities.h>
#include <Foundation/NSSearchPaths.h>
#include <Foundation/NSURL.h>
#include <Foundation/NSUUID.h>
#include <ImageIO/JPEGCodec.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIDevice.h>

#include <span>
#include <string>

namespace {

std::string describe(const Ref<NSError>& error)
{
    return error ? error->localizedDescription() : std::string();
}

// "<temporary directory>/<UUID>.mov", a fresh name for every recording.
Ref<NSURL> newMovieFileURL()
{
    std::string name = stringByAppendingPathExtension(NSUUID().UUIDString(), "mov");
    return NSURL::fileURLWithPath(stringByAppendingPathComponent(NSTemporaryDirectory(), name));
}

} // namespace

// --- Photos --------------------------------------------------------------------------------

void ShutterViewController::takePhoto()
{
    auto device = videoDevice.load();
    if (!device)
        return;

    if (device->hasFlash() && flashEnabled) {
        // The flash mode is left on afterwards.
        changeFlashSettings(device, AVCaptureFlashModeOn);
        capturePhotoAsyncronously([](bool) { });
        return;
    }

    if (!device->hasFlash() && flashEnabled && currentCamera == CameraSelection::front) {
        // The white screen stands in for the flash the front camera lacks.
        auto overlay = make<UIView>(view()->frame());
        overlay->setAlpha(0.0);
        overlay->setBackgroundColor(UIColor::whiteColor());
        flashView = overlay;
        previewLayer->addSubview(overlay);

        Ref<ShutterViewController> self = ref(this);
        UIView::animateWithDuration(flashFadeDuration, 0, 0, [overlay] { overlay->setAlpha(1.0); }, [self, overlay](bool) {
            bool asked = self->capturePhotoAsyncronously([self, overlay](bool) {
                // The answer comes on a platform thread; the overlay is view work.
                DispatchQueue::main()->async([self, overlay] { self->fadeOutFlashView(overlay); });
            });
            // Refused because the session is not running: no answer will come, so the overlay
            // must not stay over the preview at full opacity.
            if (!asked)
                self->fadeOutFlashView(overlay);
        });
        return;
    }

    if (device->isFlashActive())
        changeFlashSettings(device, AVCaptureFlashModeOff);
    capturePhotoAsyncronously([](bool) { });
}

void ShutterViewController::fadeOutFlashView(const Ref<UIView>& overlay)
{
    UIView::animateWithDuration(flashFadeDuration, 0, 0, [overlay] { overlay->setAlpha(0.0); },
        [overlay](bool) { overlay->removeFromSuperview(); });
}

bool ShutterViewController::capturePhotoAsyncronously(std::function<void(bool)> completionHandler)
{
    if (!sessionRunning) {
        Log::print("[Shutter]: Cannot take photo. Capture session is not running");
        return false;
    }
    auto output = photoFileOutput.load();
    auto connection = output ? output->connectionWithMediaType(AVMediaTypeVideo) : nullptr;
    if (!connection) {
        completionHandler(false);
        return true;
    }

    Ref<ShutterViewController> self = ref(this);
    output->captureStillImageAsynchronouslyFromConnection(connection,
        [self, completionHandler = std::move(completionHandler)](const CMSampleBufferRef& buffer, const Ref<NSError>&) {
            if (!buffer) {
                completionHandler(false);
                return;
            }
            // A buffer without JPEG data or with data that does not decode counts as no buffer.
            auto jpeg = AVCaptureStillImageOutput::jpegStillImageNSDataRepresentation(buffer);
            auto photo = jpeg ? self->processPhoto(jpeg) : nullptr;
            if (!photo) {
                completionHandler(false);
                return;
            }
            self->deliver([photo](ShutterViewControllerDelegate& receiver, ShutterViewController& controller) {
                receiver.shutterDidTake(&controller, photo);
            });
            completionHandler(true);
        });
    return true;
}

Ref<UIImage> ShutterViewController::processPhoto(const Ref<NSData>& jpeg) const
{
    // The file's own orientation tag is not read: the tracker decides the tag, and the bits stay
    // as the sensor gave them.
    imageio::DecodeOptions options;
    options.pixelPool = m_photoPixels;
    auto decoded = imageio::decodeJPEG(std::span<const std::uint8_t>(jpeg->bytes(), jpeg->length()), options);
    if (!decoded.ok())
        return nullptr;
    return UIImage::imageWithCGImage(decoded.value().image, 1.0, orientation->imageOrientationForCamera(currentCamera));
}

void ShutterViewController::changeFlashSettings(const Ref<AVCaptureDevice>& device, AVCaptureFlashMode mode)
{
    Ref<NSError> error;
    if (!device->lockForConfiguration(&error)) {
        Log::print("[Shutter]: " + describe(error));
        return;
    }
    device->setFlashMode(mode);
    device->unlockForConfiguration();
}

// --- Recording -----------------------------------------------------------------------------

void ShutterViewController::startVideoRecording()
{
    if (!sessionRunning) {
        Log::print("[Shutter]: Cannot start video recoding. Capture session is not running");
        return;
    }
    if (!movieFileOutput.load())
        return;

    if (currentCamera == CameraSelection::rear && flashEnabled && !isCameraTorchOn)
        toggleFlash();
    if (currentCamera == CameraSelection::front && flashEnabled) {
        auto overlay = make<UIView>(view()->frame());
        overlay->setBackgroundColor(UIColor::whiteColor());
        overlay->setAlpha(recordingLightAlpha);
        flashView = overlay;
        previewLayer->addSubview(overlay);
    }

    // The preview's orientation is the recording's fallback when the tracker gives none
    // (portrait while the preview has no connection yet).
    auto layer = previewLayer->videoPreviewLayer();
    layer->setVideoGravity(layerVideoGravity(previewLayer->gravity));
    auto previewConnection = layer->connection();
    AVCaptureVideoOrientation fallback = previewConnection ? previewConnection->videoOrientation() : AVCaptureVideoOrientationPortrait;

    Weak<ShutterViewController> weakSelf = ref(this);
    sessionQueue->async([weakSelf, fallback] {
        auto self = weakSelf.lock();
        if (!self)
            return;
        auto output = self->movieFileOutput.load();
        if (output->isRecording()) {
            // A start request during a recording ends that recording.
            output->stopRecording();
            return;
        }
        if (UIDevice::currentDevice()->isMultitaskingSupported()) {
            // The application object is main-thread only here; the task's end is queued there
            // too, so the two keep their order.
            DispatchQueue::main()->async([self] {
                self->m_backgroundRecordingID = UIApplication::sharedApplication()->beginBackgroundTaskWithExpirationHandler(nullptr);
            });
        }
        if (auto connection = output->connectionWithMediaType(AVMediaTypeVideo)) {
            if (self->currentCamera == CameraSelection::front)
                connection->setVideoMirrored(true);
            connection->setVideoOrientation(self->orientation->videoOrientationForRecording().value_or(fallback));
        }
        output->startRecordingToOutputFileURL(newMovieFileURL(), self);
        self->isVideoRecording = true;
        self->deliver([](ShutterViewControllerDelegate& receiver, ShutterViewController& controller) {
            receiver.shutterDidBeginRecordingVideo(&controller, controller.currentCamera);
        });
    });
}

void ShutterViewController::stopVideoRecording()
{
    auto output = movieFileOutput.load();
    if (!output || !output->isRecording())
        return;
    isVideoRecording = false;
    output->stopRecording();
    if (isCameraTorchOn)
        toggleFlash();
    if (currentCamera == CameraSelection::front && flashEnabled && flashView)
        fadeOutFlashView(flashView);
    deliver([](ShutterViewControllerDelegate& receiver, ShutterViewController& controller) {
        receiver.shutterDidFinishRecordingVideo(&controller, controller.currentCamera);
    });
}

void ShutterViewController::captureOutputDidFinishRecording(AVCaptureFileOutput*, const Ref<NSURL>& outputFileURL,
    const std::vector<Ref<AVCaptureConnection>>&, const Ref<NSError>& error)
{
    Ref<ShutterViewController> self = ref(this);
    DispatchQueue::main()->async([self] {
        UIBackgroundTaskIdentifier task = self->m_backgroundRecordingID.load();
        if (task == noBackgroundTask)
            return;
        self->m_backgroundRecordingID = UIBackgroundTaskInvalid;
        if (task != UIBackgroundTaskInvalid)
            UIApplication::sharedApplication()->endBackgroundTask(task);
    });

    if (error) {
        Log::print("[Shutter]: Movie file finishing error: " + describe(error));
        // A recording that did not finish is no movie: its file (empty or cut short) goes.
        const PlistDictionary& info = error->userInfo();
        auto finished = info.find(AVErrorRecordingSuccessfullyFinishedKey);
        if (outputFileURL && !(finished != info.end() && finished->second.boolValue()))
            NSFileManager::defaultManager()->removeItemAtURL(outputFileURL, nullptr);
        deliver([error](ShutterViewControllerDelegate& receiver, ShutterViewController& controller) {
            receiver.shutterDidFailToRecordVideo(&controller, error);
        });
        return;
    }
    deliver([outputFileURL](ShutterViewControllerDelegate& receiver, ShutterViewController& controller) {
        receiver.shutterDidFinishProcessVideoAt(&controller, outputFileURL);
    });
}

// --- Torch ---------------------------------------------------------------------------------

void ShutterViewController::toggleFlash()
{
    if (currentCamera == CameraSelection::front)
        return;
    // The system's default video device, not videoDevice; a phone without one has no torch.
    auto device = AVCaptureDevice::defaultDeviceWithMediaType(AVMediaTypeVideo);
    if (!device || !device->hasTorch())
        return;
    Ref<NSError> error;
    if (!device->lockForConfiguration(&error)) {
        Log::print("[Shutter]: " + describe(error));
        return;
    }
    if (device->torchMode() == AVCaptureTorchModeOn) {
        device->setTorchMode(AVCaptureTorchModeOff);
        isCameraTorchOn = false;
    } else {
        Ref<NSError> torchError;
        if (device->setTorchModeOnWithLevel(static_cast<float>(torchLevel), &torchError))
            isCameraTorchOn = true;
        else
            Log::print("[Shutter]: " + describe(torchError));
    }
    device->unlockForConfiguration();
}
