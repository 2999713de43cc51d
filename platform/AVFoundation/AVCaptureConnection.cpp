#include <AVFoundation/AVCaptureConnection.h>

#include <AVFoundation/AVCaptureInput.h>

AVCaptureConnection::AVCaptureConnection(std::string mediaType, Ref<AVCaptureInput> input, bool stabilizationSupported)
    : m_mediaType(std::move(mediaType))
    , m_input(std::move(input))
    , m_stabilizationSupported(stabilizationSupported)
{
}

Ref<AVCaptureDevice> AVCaptureConnection::device() const
{
    auto deviceInput = cast<AVCaptureDeviceInput>(m_input);
    return deviceInput ? deviceInput->device() : nullptr;
}

void AVCaptureConnection::setVideoOrientation(AVCaptureVideoOrientation orientation)
{
    if (!isVideoOrientationSupported())
        return;
    switch (orientation) {
    case AVCaptureVideoOrientation::portrait:
    case AVCaptureVideoOrientation::portraitUpsideDown:
    case AVCaptureVideoOrientation::landscapeRight:
    case AVCaptureVideoOrientation::landscapeLeft:
        m_orientation = orientation;
        break;
    }
}

void AVCaptureConnection::setVideoMirrored(bool mirrored)
{
    if (isVideoMirroringSupported())
        m_mirrored = mirrored;
}

void AVCaptureConnection::setPreferredVideoStabilizationMode(AVCaptureVideoStabilizationMode mode)
{
    m_preferredStabilization = mode;
}

AVCaptureVideoStabilizationMode AVCaptureConnection::activeVideoStabilizationMode() const
{
    if (!m_stabilizationSupported || m_preferredStabilization == AVCaptureVideoStabilizationMode::off)
        return AVCaptureVideoStabilizationMode::off;
    return AVCaptureVideoStabilizationMode::standard;
}

int rotationDegreesForVideoOrientation(AVCaptureVideoOrientation orientation)
{
    switch (orientation) {
    case AVCaptureVideoOrientation::landscapeRight:
        return 0;
    case AVCaptureVideoOrientation::portrait:
        return 90;
    case AVCaptureVideoOrientation::landscapeLeft:
        return 180;
    case AVCaptureVideoOrientation::portraitUpsideDown:
        return 270;
    }
    return 0;
}

VideoOrientation AVCaptureConnection::recordingOrientation() const
{
    // Mirroring flips the sensor picture about its long axis before the turn. For the portrait
    // turns that is the left-right flip of the turned picture the movie engine makes; for the
    // landscape ones it is a top-bottom flip, which is the left-right flip of the picture turned
    // a half turn further.
    int degrees = rotationDegreesForVideoOrientation(m_orientation);
    if (m_mirrored && degrees % 180 == 0)
        degrees = (degrees + 180) % 360;
    return VideoOrientation { degrees, m_mirrored };
}
