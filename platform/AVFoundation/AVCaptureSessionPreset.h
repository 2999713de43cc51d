#pragma once
// Session presets: the device's preset names and the picture each one asks of a camera.
//
// Sizes are the sensor's, landscape (width >= height); the connection's orientation turns them
// for display. A camera supports a preset when one of its formats is at least that large in both
// directions (the Photo preset: when it has a photo size). "High" is the camera's largest video
// format up to 1920 x 1080; "Medium" is 480 x 360 and "Low" 192 x 144.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using AVCaptureSessionPreset = std::string;
inline constexpr const char* AVCaptureSessionPresetPhoto = "AVCaptureSessionPresetPhoto";
inline constexpr const char* AVCaptureSessionPresetHigh = "AVCaptureSessionPresetHigh";
inline constexpr const char* AVCaptureSessionPresetMedium = "AVCaptureSessionPresetMedium";
inline constexpr const char* AVCaptureSessionPresetLow = "AVCaptureSessionPresetLow";
inline constexpr const char* AVCaptureSessionPreset352x288 = "AVCaptureSessionPreset352x288";
inline constexpr const char* AVCaptureSessionPreset640x480 = "AVCaptureSessionPreset640x480";
inline constexpr const char* AVCaptureSessionPreset1280x720 = "AVCaptureSessionPreset1280x720";
inline constexpr const char* AVCaptureSessionPreset1920x1080 = "AVCaptureSessionPreset1920x1080";
inline constexpr const char* AVCaptureSessionPreset3840x2160 = "AVCaptureSessionPreset3840x2160";
inline constexpr const char* AVCaptureSessionPresetiFrame960x540 = "AVCaptureSessionPresetiFrame960x540";
inline constexpr const char* AVCaptureSessionPresetiFrame1280x720 = "AVCaptureSessionPresetiFrame1280x720";

struct CaptureCameraProfile;

struct CapturePixelSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const CapturePixelSize&, const CapturePixelSize&) = default;
};

// Every preset name above, Photo first.
const std::vector<std::string>& captureSessionPresets();
bool isCaptureSessionPreset(std::string_view preset);
// The picture `preset` gives on `camera`; nothing when the camera cannot give it (or the name is
// not a preset).
std::optional<CapturePixelSize> captureSizeForPreset(std::string_view preset, const CaptureCameraProfile& camera);
