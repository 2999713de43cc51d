// Camera switching, pinch and drag zoom, tap to focus and the double tap.
#include "ShutterViewController.h"

#include <Foundation/Log.h>
#include <UIKit/UITapGestureRecognizer.h>

#include <algorithm>

// Attaches the four recognisers to the preview view, with this controller as both target and
// delegate. The delegate role matters for zoom: gestureRecognizerShouldBegin stores the base value
// that zoomGestureWithPinch multiplies.
void ShutterViewController::installGestureRecognizers()
{
    Ref<NSObject> target = ref(this);
    Ref<UIGestureRecognizerDelegate> asDelegate = ref(this);

    auto pinch = make<UIPinchGestureRecognizer>(target, sel_registerName("zoomGestureWithPinch:"));
    auto singleTap = make<UITapGestureRecognizer>(target, sel_registerName("singleTapGestureWithTap:"));
    singleTap->setNumberOfTapsRequired(1);
    auto doubleTap = make<UITapGestureRecognizer>(target, sel_registerName("doubleTapGestureWithTap:"));
    doubleTap->setNumberOfTapsRequired(2);
    auto pan = make<UIPanGestureRecognizer>(target, sel_registerName("panGestureWithPan:"));

    // Nothing makes the single tap wait for the double tap: the first tap of a double tap also
    // focuses.
    for (const Ref<UIGestureRecognizer>& recognizer : std::initializer_list<Ref<UIGestureRecognizer>> { pinch, singleTap, doubleTap, pan }) {
        recognizer->setDelegate(asDelegate);
        previewLayer->addGestureRecognizer(recognizer);
    }
    pinchGesture = pinch;
    panGesture = pan;
}

// Turns no gesture away; it uses the moment before a pinch begins to freeze the current zoom in
// beginZoomScale. The pinch's scale is cumulative from 1.0, so multiplying it by the live
// zoomScale would compound at every callback.
bool ShutterViewController::gestureRecognizerShouldBegin(UIGestureRecognizer* recognizer)
{
    if (dynamic_cast<UIPinchGestureRecognizer*>(recognizer))
        beginZoomScale = zoomScale;
    return true;
}

// True only when both are taps, so the single and the double tap can fire on the same touches.
// Other pairs, such as pinch with pan, get no such permission here.
bool ShutterViewController::gestureRecognizerShouldRecognizeSimultaneouslyWith(UIGestureRecognizer* recognizer, UIGestureRecognizer* other)
{
    return dynamic_cast<UITapGestureRecognizer*>(recognizer) && dynamic_cast<UITapGestureRecognizer*>(other);
}

// Applies the device maximum, then the floor of 1.0, then maxZoomScale, which comes last and so
// wins over the other two. With a device maximum of 5 and a maxZoomScale of 4, a wanted 7 goes 5,
// 5, 4 and a wanted 0.6 goes 0.6, 1, 1.
double ShutterViewController::clampZoom(double wanted, double deviceMaximum, double maxZoomScale)
{
    double factor = std::min(wanted, deviceMaximum);
    factor = std::max(factor, 1.0);
    return std::min(factor, maxZoomScale);
}

// Turns a point in the portrait preview into the capture device's 0 to 1 coordinates, whose axes
// follow the landscape sensor: the view's y becomes x, and the view's x, reversed, becomes y. In a
// 320 by 640 view a tap at (80, 160) gives (0.25, 0.75). Neither side of size may be zero.
CGPoint ShutterViewController::pointOfInterest(CGPoint location, CGSize size)
{
    return CGPointMake(location.y / size.height, 1.0 - location.x / size.width);
}

// --- Switching -----------------------------------------------------------------------------

void ShutterViewController::switchCamera()
{
    if (isVideoRecording) {
        Log::print("[Shutter]: Switching between cameras while recording video is not supported");
        return;
    }
    if (!session->isRunning())
        return;

    // Flipped before the block is queued, because configureVideoPreset and addVideoInput read
    // currentCamera there to choose the preset and the device.
    currentCamera = flipped(currentCamera);
    session->stopRunning();

    Weak<ShutterViewController> weakSelf = ref(this);
    sessionQueue->async([weakSelf] {
        auto self = weakSelf.lock();
        if (!self)
            return;
        // The old camera has to leave before addVideoInput runs, or canAddInput would refuse the
        // new one beside it. The microphone input goes too, and addAudioInput puts it back.
        for (const auto& input : self->session->inputs())
            self->session->removeInput(input);
        self->session->beginConfiguration();
        self->configureVideoPreset();
        self->addVideoInput();
        self->addAudioInput();
        self->session->commitConfiguration();
        // Issued before startRunning, so the delegate must not take this call as a sign that the
        // new picture is already live.
        self->deliver([](ShutterViewControllerDelegate& receiver, ShutterViewController& controller) {
            receiver.shutterDidSwitchCameras(&controller, controller.currentCamera);
        });
        self->session->startRunning();
    });

    // currentCamera is already the new one, so this acts only when switching to the rear camera.
    if (isCameraTorchOn)
        toggleFlash();
}

void ShutterViewController::doubleTapGestureWithTap(Ref<UIGestureRecognizer>)
{
    if (doubleTapCameraSwitch)
        switchCamera();
}

// --- Zoom ----------------------------------------------------------------------------------

void ShutterViewController::zoomGestureWithPinch(Ref<UIGestureRecognizer> recognizer)
{
    auto* pinch = dynamic_cast<UIPinchGestureRecognizer*>(recognizer.get());
    if (!pinchToZoom || currentCamera == CameraSelection::front || !pinch)
        return;
    // The first device of the list of all devices, not videoDevice; with none there is nothing
    // to zoom.
    auto devices = AVCaptureDevice::devices();
    if (devices.empty())
        return;
    const auto& device = devices.front();
    Ref<NSError> error;
    if (!device->lockForConfiguration(&error)) {
        Log::print("[Shutter]: Error locking configuration");
        return;
    }
    // A pinch that began at zoom 2.0 and has spread to scale 1.5 asks for 3.0 before clamping. The
    // clamped result is what zoomScale keeps, so the next pinch starts from the zoom that was
    // applied, not from the one asked for.
    zoomScale = clampZoom(beginZoomScale * pinch->scale(), device->activeFormat()->videoMaxZoomFactor(), maxZoomScale);
    device->setVideoZoomFactor(zoomScale);
    deliver([](ShutterViewControllerDelegate& receiver, ShutterViewController& controller) {
        receiver.shutterDidChangeZoomLevel(&controller, controller.zoomScale);
    });
    device->unlockForConfiguration();
}

void ShutterViewController::panGestureWithPan(Ref<UIGestureRecognizer> recognizer)
{
    auto* pan = dynamic_cast<UIPanGestureRecognizer*>(recognizer.get());
    if (!swipeToZoom || currentCamera == CameraSelection::front || !pan)
        return;
    double translation = pan->translationInView(view()).y;
    // The recogniser reports the distance since the drag began, so only the part added since the
    // last callback may count. Reports of 10 and then 25 points give differences of 10 and 15.
    double difference = translation - previousPanTranslation;

    auto devices = AVCaptureDevice::devices();
    if (!devices.empty()) {
        const auto& device = devices.front();
        Ref<NSError> error;
        if (device->lockForConfiguration(&error)) {
            // Each step builds on the factor the device has now, not on zoomScale.
            double current = device->videoZoomFactor();
            double step = difference / dragPointsPerZoomStep;
            // The view's y grows downwards, so dragging down zooms in unless swipeToZoomInverted
            // is set.
            double wanted = swipeToZoomInverted ? current - step : current + step;
            zoomScale = clampZoom(wanted, device->activeFormat()->videoMaxZoomFactor(), maxZoomScale);
            device->setVideoZoomFactor(zoomScale);
            deliver([](ShutterViewControllerDelegate& receiver, ShutterViewController& controller) {
                receiver.shutterDidChangeZoomLevel(&controller, controller.zoomScale);
            });
            device->unlockForConfiguration();
        } else {
            Log::print("[Shutter]: Error locking configuration");
        }
    }

    // Runs even when the lock failed or there was no device, so movement made meanwhile is dropped
    // instead of arriving later as one jump. The end of a drag resets to 0 because the next one
    // counts from 0 again.
    switch (pan->state()) {
    case UIGestureRecognizerState::ended:
    case UIGestureRecognizerState::cancelled:
    case UIGestureRecognizerState::failed:
        previousPanTranslation = 0.0;
        break;
    default:
        previousPanTranslation = translation;
        break;
    }
}

// --- Focus ---------------------------------------------------------------------------------

void ShutterViewController::singleTapGestureWithTap(Ref<UIGestureRecognizer> recognizer)
{
    if (!tapToFocus || !recognizer || !previewLayer)
        return;
    CGSize size = previewLayer->bounds().size;
    CGPoint location = recognizer->locationInView(previewLayer);
    CGPoint point = pointOfInterest(location, size);

    auto device = videoDevice.load();
    if (!device)
        return;
    Ref<NSError> error;
    if (!device->lockForConfiguration(&error))
        return;
    if (device->isFocusPointOfInterestSupported()) {
        device->setFocusPointOfInterest(point);
        // Focuses once on the tapped point and then holds, replacing the continuous focus that
        // addVideoInput set up.
        device->setFocusMode(AVCaptureFocusModeAutoFocus);
    }
    device->setExposurePointOfInterest(point);
    device->setExposureMode(AVCaptureExposureModeContinuousAutoExposure);
    device->unlockForConfiguration();
    // The delegate gets the tap in the preview view's own coordinates, fit for placing a focus
    // mark, not the converted point the device was given.
    deliver([location](ShutterViewControllerDelegate& receiver, ShutterViewController& controller) {
        receiver.shutterDidFocusAtPoint(&controller, location);
    });
}
