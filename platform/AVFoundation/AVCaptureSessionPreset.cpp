/*
 * Turns a preset name and a camera's profile into a picture size, or into nothing when the camera
 * cannot give it. Photo uses the profile's photo size, High searches the video formats, and the
 * other names come from a table of fixed sizes.
 */
#include <AVFoundation/AVCaptureSessionPreset.h>

#include <AVFoundation/CaptureProfile.h>

#include <algorithm>

namespace {

struct FixedPreset {
    const char* name;
    CapturePixelSize size;
};

// Feeds both the list of names and the size lookup, so a row added here is known to both.
constexpr FixedPreset fixedPresets[] = {
    { AVCaptureSessionPresetMedium, { 480, 360 } },
    { AVCaptureSessionPresetLow, { 192, 144 } },
    { AVCaptureSessionPreset352x288, { 352, 288 } },
    { AVCaptureSessionPreset640x480, { 640, 480 } },
    { AVCaptureSessionPreset1280x720, { 1280, 720 } },
    { AVCaptureSessionPreset1920x1080, { 1920, 1080 } },
    { AVCaptureSessionPreset3840x2160, { 3840, 2160 } },
    { AVCaptureSessionPresetiFrame960x540, { 960, 540 } },
    { AVCaptureSessionPresetiFrame1280x720, { 1280, 720 } },
};

// A single format must cover both directions. A 1920 x 1080 format serves 640 x 480, and the
// preset's size, not the format's, is what the caller gets.
bool hasFormatFor(const CaptureCameraProfile& camera, CapturePixelSize size)
{
    return std::any_of(camera.formats.begin(), camera.formats.end(),
        [&](const CaptureFormatProfile& f) { return f.width >= size.width && f.height >= size.height; });
}

} // namespace

const std::vector<std::string>& captureSessionPresets()
{
    // Built once, on the first call; the returned reference stays valid afterwards.
    static const std::vector<std::string> presets = [] {
        std::vector<std::string> names { AVCaptureSessionPresetPhoto, AVCaptureSessionPresetHigh };
        for (const auto& preset : fixedPresets)
            names.emplace_back(preset.name);
        return names;
    }();
    return presets;
}

bool isCaptureSessionPreset(std::string_view preset)
{
    const auto& all = captureSessionPresets();
    return std::find(all.begin(), all.end(), preset) != all.end();
}

std::optional<CapturePixelSize> captureSizeForPreset(std::string_view preset, const CaptureCameraProfile& camera)
{
    if (preset == AVCaptureSessionPresetPhoto) {
        if (camera.photoWidth <= 0 || camera.photoHeight <= 0)
            return std::nullopt;
        return CapturePixelSize { camera.photoWidth, camera.photoHeight };
    }
    if (preset == AVCaptureSessionPresetHigh) {
        std::optional<CapturePixelSize> best;
        for (const auto& f : camera.formats) {
            // Of 1280 x 720, 1920 x 1080 and 3840 x 2160, the last is over the limit and 1920 x
            // 1080 wins by area. Between equal areas the earlier format stays. A camera with only
            // larger formats gives nothing.
            if (f.width <= 1920 && f.height <= 1080 && (!best || f.width * f.height > best->width * best->height))
                best = CapturePixelSize { f.width, f.height };
        }
        return best;
    }
    for (const auto& fixed : fixedPresets) {
        if (preset == fixed.name)
            return hasFormatFor(camera, fixed.size) ? std::optional(fixed.size) : std::nullopt;
    }
    return std::nullopt;
}
