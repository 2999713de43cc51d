#pragma once
// Internal: where a camera's pictures come from. A source makes frames of one size (landscape
// sensor pixels) for the time asked, on the process clock, so a still and a recording show what
// the camera "saw" at that moment.
//
//  - The synthetic camera (the engine's SyntheticCamera, captioned "BACK" or "FRONT") is the
//    default: the frame for a time is computed, so any thread can ask for any time; the world
//    it shows is turned as the device is held (SyntheticFrameSource.h).
//  - A V4L2 webcam serves a camera whose profile names one (or the back camera, when
//    TAVIK_CAMERA names one) and that can be opened; its frame is the latest one it delivered,
//    whatever the time asked, scaled to the source's size.
//
// Each consumer (preview, still, recording) makes its own source, used by one thread at a time.
#include <AVFoundation/CaptureProfile.h>
#include <CoreGraphics/CGImage.h>

#include <memory>
#include <optional>
#include <string>

class FrameSource {
public:
    virtual ~FrameSource() = default;
    int width() const { return m_width; }
    int height() const { return m_height; }
    // Null only when the picture cannot be made (a webcam that stopped delivering).
    virtual CGImageRef frameAt(double seconds) = 0;

protected:
    FrameSource(int width, int height)
        : m_width(width)
        , m_height(height)
    {
    }

private:
    int m_width;
    int m_height;
};

// Null for a size the camera cannot make (below 2 x 2, above 8192 in either direction).
std::unique_ptr<FrameSource> makeFrameSource(const CaptureCameraProfile& camera, int width, int height);

// The webcam that would serve `camera`, when one is named and opens as a capture device.
std::optional<std::string> webcamFor(const CaptureCameraProfile& camera);
