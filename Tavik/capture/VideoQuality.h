#pragma once
// The ten capture-session presets a capture controller can ask for with the rear camera.
#include <AVFoundation/AVCaptureSessionPreset.h>

#include <string>

enum class VideoQuality {
    high,
    medium,
    low,
    resolution352x288,
    resolution640x480,
    resolution1280x720,
    resolution1920x1080,
    resolution3840x2160,
    iframe960x540,
    iframe1280x720,
};

// The session preset a quality names (AVCaptureSessionPresetHigh for high, and so on).
AVCaptureSessionPreset videoInputPresetFromVideoQuality(VideoQuality quality);
