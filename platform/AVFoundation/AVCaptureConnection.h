#pragma once
// AVCaptureConnection: one media stream from an input to an output (or to a preview layer).
// A video connection carries the picture's orientation and mirroring: they turn what the
// preview shows and become a recording's display matrix; they never turn the sensor pixels.
// Orientation is how the picture is to be seen: landscape right is the sensor as it is,
// portrait a quarter turn clockwise, landscape left a half turn, portrait upside down three
// quarters. Mirroring flips the sensor picture about its long axis before that turn (the
// front camera's mirror image, whichever way the phone is held), the way the still photo's
// mirrored orientation tags do. Connections are made by the session when it has both ends, and replaced when an
// input changes. Any thread.
#include <AVFoundation/AVCaptureTypes.h>
#include <AVFoundation/AVMediaFormat.h>
#include <AVFoundation/media/MediaTransform.h>
#include <ObjC/NSObject.h>

#include <atomic>

class AVCaptureDevice;
class AVCaptureInput;

class AVCaptureConnection : public NSObject {
public:
    OBJC_CLASS(AVCaptureConnection, NSObject)

    AVCaptureConnection() = default;
    AVCaptureConnection(std::string mediaType, Ref<AVCaptureInput> input, bool stabilizationSupported);

    const std::string& mediaType() const { return m_mediaType; }
    const Ref<AVCaptureInput>& input() const { return m_input; }
    // The camera or microphone behind the input.
    Ref<AVCaptureDevice> device() const;
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isActive() const { return m_enabled; }

    bool isVideoOrientationSupported() const { return m_mediaType == AVMediaTypeVideo; }
    AVCaptureVideoOrientation videoOrientation() const { return m_orientation; }
    void setVideoOrientation(AVCaptureVideoOrientation orientation);
    bool isVideoMirroringSupported() const { return m_mediaType == AVMediaTypeVideo; }
    bool isVideoMirrored() const { return m_mirrored; }
    void setVideoMirrored(bool mirrored);
    bool automaticallyAdjustsVideoMirroring() const { return m_autoMirroring; }
    void setAutomaticallyAdjustsVideoMirroring(bool automatic) { m_autoMirroring = automatic; }

    bool isVideoStabilizationSupported() const { return m_stabilizationSupported; }
    AVCaptureVideoStabilizationMode preferredVideoStabilizationMode() const { return m_preferredStabilization; }
    void setPreferredVideoStabilizationMode(AVCaptureVideoStabilizationMode mode);
    // Standard while stabilisation is preferred (any mode but off) and supported, else off.
    AVCaptureVideoStabilizationMode activeVideoStabilizationMode() const;

    // The rotation and mirroring the orientation asks for, as the movie engine takes them.
    VideoOrientation recordingOrientation() const;

private:
    std::string m_mediaType;
    Ref<AVCaptureInput> m_input;
    bool m_stabilizationSupported = false;
    std::atomic<bool> m_enabled { true };
    std::atomic<AVCaptureVideoOrientation> m_orientation { AVCaptureVideoOrientation::portrait };
    std::atomic<bool> m_mirrored { false };
    std::atomic<bool> m_autoMirroring { false };
    std::atomic<AVCaptureVideoStabilizationMode> m_preferredStabilization { AVCaptureVideoStabilizationMode::off };
};

// Degrees clockwise that `orientation` turns the sensor picture: 0, 90, 180 or 270.
int rotationDegreesForVideoOrientation(AVCaptureVideoOrientation orientation);
