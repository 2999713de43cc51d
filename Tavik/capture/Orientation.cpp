/*
 * Keeps the latest device posture and translates it into photo, video and preview orientations.
 * startUpdates seeds the posture from the device, then accelerometer samples overwrite it through
 * updateFromAcceleration until stopUpdates clears it. The photo and recording queries read that
 * shared value and the tracking switch, while the preview query ignores both and asks the
 * application for its interface orientation.
 */
#include "Orientation.h"

#include <Foundation/NSOperationQueue.h>

#include <cmath>

Orientation::Orientation()
    : m_coreMotionManager(make<CMMotionManager>())
{
    m_coreMotionManager->setAccelerometerUpdateInterval(accelerometerUpdateInterval);
}

Orientation::~Orientation() = default;

std::optional<UIDeviceOrientation> Orientation::deviceOrientation() const
{
    long value = m_deviceOrientation.load();
    // The marker is -1, outside the raw values of UIDeviceOrientation, which start at 0 for
    // unknown, so an absent posture and an unknown one stay distinct.
    if (value == none)
        return std::nullopt;
    return static_cast<UIDeviceOrientation>(value);
}

void Orientation::setDeviceOrientation(std::optional<UIDeviceOrientation> orientation)
{
    m_deviceOrientation.store(orientation ? static_cast<long>(*orientation) : none);
}

void Orientation::startUpdates()
{
    // Gives the queries a value before the first sample arrives. It may be unknown, which the
    // tables turn into portrait.
    setDeviceOrientation(UIDevice::currentDevice()->orientation());
    // The motion manager is owned by this object and keeps the handler, so a strong capture here
    // would form a cycle and neither would be released.
    Weak<Orientation> weakSelf = ref(this);
    m_coreMotionManager->startAccelerometerUpdatesToQueue(NSOperationQueue::mainQueue(),
        [weakSelf](const Ref<CMAccelerometerData>& data, const Ref<NSError>&) {
            auto self = weakSelf.lock();
            if (!self || !data)
                return;
            self->updateFromAcceleration(data);
        });
}

void Orientation::stopUpdates()
{
    m_coreMotionManager->stopAccelerometerUpdates();
    setDeviceOrientation(std::nullopt);
}

UIDeviceOrientation Orientation::postureFromAcceleration(CMAcceleration acceleration)
{
    double x = acceleration.x;
    double y = acceleration.y;
    // The axis with the larger pull of gravity decides. For x = 0.8, y = -0.6 the x axis wins and
    // its sign gives landscape right; for x = 0.1, y = -0.99 the result is portrait. With both at
    // 0, as when lying perfectly flat, the strict comparisons fall through to portrait.
    if (std::fabs(y) < std::fabs(x))
        return x > 0 ? UIDeviceOrientation::landscapeRight : UIDeviceOrientation::landscapeLeft;
    return y > 0 ? UIDeviceOrientation::portraitUpsideDown : UIDeviceOrientation::portrait;
}

void Orientation::updateFromAcceleration(const Ref<CMAccelerometerData>& data)
{
    // Repeated here although the update handler checks too, because this method is public and can
    // be called directly.
    if (!data)
        return;
    setDeviceOrientation(postureFromAcceleration(data->acceleration()));
}

UIImageOrientation Orientation::imageOrientationForCamera(CameraSelection camera) const
{
    std::optional<UIDeviceOrientation> tracked;
    if (shouldUseDeviceOrientation.load())
        tracked = deviceOrientation();
    bool front = camera == CameraSelection::front;
    // With tracking off or no posture stored, portrait is used, so a photo always gets a tag:
    // right for the rear camera, left mirrored for the front.
    switch (tracked.value_or(UIDeviceOrientation::portrait)) {
    case UIDeviceOrientation::landscapeLeft:
        return front ? UIImageOrientation::downMirrored : UIImageOrientation::up;
    case UIDeviceOrientation::portraitUpsideDown:
        return front ? UIImageOrientation::rightMirrored : UIImageOrientation::left;
    case UIDeviceOrientation::landscapeRight:
        return front ? UIImageOrientation::upMirrored : UIImageOrientation::down;
    default:
        return front ? UIImageOrientation::leftMirrored : UIImageOrientation::right;
    }
}

AVCaptureVideoOrientation Orientation::videoOrientationForDeviceOrientation(UIDeviceOrientation orientation)
{
    switch (orientation) {
    case UIDeviceOrientation::portraitUpsideDown:
        return AVCaptureVideoOrientation::portraitUpsideDown;
    // Device and video landscape names run opposite ways, so the two cases are swapped on purpose;
    // matching them by name would turn recordings upside down.
    case UIDeviceOrientation::landscapeLeft:
        return AVCaptureVideoOrientation::landscapeRight;
    case UIDeviceOrientation::landscapeRight:
        return AVCaptureVideoOrientation::landscapeLeft;
    default:
        return AVCaptureVideoOrientation::portrait;
    }
}

AVCaptureVideoOrientation Orientation::videoOrientationForInterfaceOrientation(UIInterfaceOrientation orientation)
{
    switch (orientation) {
    case UIInterfaceOrientation::portraitUpsideDown:
        return AVCaptureVideoOrientation::portraitUpsideDown;
    // Not swapped, unlike the device table: interface landscape names already run the same way as
    // the video ones.
    case UIInterfaceOrientation::landscapeRight:
        return AVCaptureVideoOrientation::landscapeRight;
    case UIInterfaceOrientation::landscapeLeft:
        return AVCaptureVideoOrientation::landscapeLeft;
    default:
        return AVCaptureVideoOrientation::portrait;
    }
}

AVCaptureVideoOrientation Orientation::previewLayerOrientation() const
{
    return videoOrientationForInterfaceOrientation(UIApplication::sharedApplication()->statusBarOrientation());
}

std::optional<AVCaptureVideoOrientation> Orientation::videoOrientationForRecording() const
{
    // Unlike the photo query there is no portrait fallback; the empty result leaves the choice to
    // the caller.
    if (!shouldUseDeviceOrientation.load())
        return std::nullopt;
    auto tracked = deviceOrientation();
    if (!tracked)
        return std::nullopt;
    return videoOrientationForDeviceOrientation(*tracked);
}
