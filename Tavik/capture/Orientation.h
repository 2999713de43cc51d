#pragma once
// Orientation: how the device is physically held, tracked from the accelerometer, and the fixed
// tables from device and interface orientations to the orientations of captured photos, of the
// preview and of recordings.
//
// Posture (updateFromAcceleration), x and y in g along the device's short and long axes, z
// unused, no threshold or smoothing - every sample decides afresh:
//   |y| <  |x|  ->  landscape right when x > 0, else landscape left
//   |y| >= |x|  ->  portrait upside down when y > 0, else portrait (ties go to this branch)
//
// Photo orientation (imageOrientationForCamera): the row is the tracked orientation when
// shouldUseDeviceOrientation is true and one is present, else the first row.
//   device orientation                          rear    front
//   portrait, unknown, face up/down, none       right   left mirrored
//   landscape left                              up      down mirrored
//   portrait upside down                        left    right mirrored
//   landscape right                             down    up mirrored
// The front camera's mirroring is only in the tag: the bits are never turned or mirrored.
//
// Recording orientation (videoOrientationForRecording): none unless tracking is on and an
// orientation is present; device orientations map crosswise (device landscape left is video
// landscape right and the other way round), upside down to upside down, all else portrait.
// Preview orientation (previewLayerOrientation): the interface orientation maps to the video
// orientation of the same name, unknown to portrait.
//
// Threads: start, stop and the samples (delivered on the main operation queue) are main-thread;
// the photo orientation is read on the thread that delivers a still image and the recording
// orientation on the capture controller's session queue, so the two fields they read are atomic.
// The update handler does not keep the tracker alive: a sample arriving after it is gone is
// ignored, as is an update without data; errors are ignored.
#include <Tavik/capture/CameraSelection.h>

#include <AVFoundation/AVCaptureTypes.h>
#include <CoreMotion/CMMotionManager.h>
#include <UIKit/UIApplication.h>
#include <UIKit/UIDevice.h>
#include <UIKit/UIImage.h>

#include <atomic>
#include <optional>

class Orientation : public NSObject {
public:
    OBJC_CLASS(Orientation, NSObject)

    static constexpr double accelerometerUpdateInterval = 0.1; // seconds

    Orientation();
    ~Orientation() override;

    // Kept equal to the capture controller's property of the same name.
    std::atomic<bool> shouldUseDeviceOrientation { false };

    // The last posture, from the device at start or from a sample; none before the first
    // start and after every stop.
    std::optional<UIDeviceOrientation> deviceOrientation() const;
    void setDeviceOrientation(std::optional<UIDeviceOrientation> orientation);

    const Ref<CMMotionManager>& coreMotionManager() const { return m_coreMotionManager; }

    void startUpdates();
    void stopUpdates();

    UIImageOrientation imageOrientationForCamera(CameraSelection camera) const;
    AVCaptureVideoOrientation previewLayerOrientation() const;
    std::optional<AVCaptureVideoOrientation> videoOrientationForRecording() const;
    void updateFromAcceleration(const Ref<CMAccelerometerData>& data);

    // The two mapping tables behind the operations above. Interface orientations outside the
    // five named ones read as portrait.
    static AVCaptureVideoOrientation videoOrientationForDeviceOrientation(UIDeviceOrientation orientation);
    static AVCaptureVideoOrientation videoOrientationForInterfaceOrientation(UIInterfaceOrientation orientation);
    static UIDeviceOrientation postureFromAcceleration(CMAcceleration acceleration);

private:
    static constexpr long none = -1;
    std::atomic<long> m_deviceOrientation { none };
    Ref<CMMotionManager> m_coreMotionManager;
};
