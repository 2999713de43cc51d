/*
 * Answers what the current device's cameras and microphone can do. current() prefers a profile
 * registered under the device's name and otherwise derives one from the device's own description.
 * The registry is shared by all threads, and each access to its map holds its lock.
 */
#include <AVFoundation/CaptureProfile.h>

#include <UIKit/UIDeviceProfile.h>

#include <algorithm>
#include <map>
#include <mutex>

namespace {

struct Registry {
    std::mutex lock;
    std::map<std::string, CaptureProfile> profiles;
};

Registry& registry()
{
    static Registry r;
    return r;
}

// The sizes the presets ask for, smallest first.
constexpr CaptureFormatProfile standardSizes[] = {
    { 192, 144, 1 }, { 352, 288, 1 }, { 480, 360, 1 }, { 640, 480, 1 }, { 960, 540, 1 },
    { 1280, 720, 1 }, { 1920, 1080, 1 }, { 3840, 2160, 1 },
};

} // namespace

// Starts from 1, so a camera without formats reports no zoom rather than 0.
double CaptureCameraProfile::maxZoomFactor() const
{
    double zoom = 1;
    for (const auto& format : formats)
        zoom = std::max(zoom, format.maxZoomFactor);
    return zoom;
}

// Both dimensions must fit: a 1920 x 1080 limit keeps the first seven sizes and drops 3840 x 2160.
// The table's order carries over, which keeps formats smallest first. A zoom below 1 is raised to
// 1.
std::vector<CaptureFormatProfile> CaptureProfile::standardFormats(int maxWidth, int maxHeight, double maxZoom)
{
    std::vector<CaptureFormatProfile> formats;
    // Taken by value, since the zoom is written into the copy and the table is constant.
    for (auto format : standardSizes) {
        if (format.width <= maxWidth && format.height <= maxHeight) {
            format.maxZoomFactor = std::max(1.0, maxZoom);
            formats.push_back(format);
        }
    }
    return formats;
}

CaptureProfile CaptureProfile::derived(const UIDeviceProfile& device)
{
    CaptureProfile profile;
    profile.hasMicrophone = device.hasMicrophone;
    for (const auto& camera : device.cameras) {
        CaptureCameraProfile c;
        c.hasFlash = camera.hasFlash;
        c.hasTorch = camera.hasTorch;
        if (camera.position == "front") {
            c.position = AVCaptureDevicePosition::front;
            c.formats = standardFormats(1920, 1080, camera.maxZoomFactor);
            c.photoWidth = 3088;
            c.photoHeight = 2320;
        } else {
            // Every position other than "front" is treated as a back camera.
            c.position = AVCaptureDevicePosition::back;
            c.formats = standardFormats(3840, 2160, camera.maxZoomFactor);
            c.photoWidth = 4032;
            c.photoHeight = 3024;
            c.focusPointOfInterest = true;
            c.smoothAutoFocus = true;
            c.lowLightBoost = true;
        }
        profile.cameras.push_back(std::move(c));
    }
    // Moves back cameras to the front of the list; being stable, the sort keeps the device's order
    // among cameras on the same side.
    std::stable_sort(profile.cameras.begin(), profile.cameras.end(),
        [](const auto& a, const auto& b) { return a.position == AVCaptureDevicePosition::back && b.position != AVCaptureDevicePosition::back; });
    return profile;
}

// Returns a copy, so a later registerProfile() or forget() does not alter a profile already handed
// out. A derived profile is not stored but built anew on each call, after the lock is released.
CaptureProfile CaptureProfile::current()
{
    const UIDeviceProfile& device = UIDeviceProfile::current();
    {
        std::lock_guard guard(registry().lock);
        auto found = registry().profiles.find(device.name);
        if (found != registry().profiles.end())
            return found->second;
    }
    return derived(device);
}

void CaptureProfile::registerProfile(const std::string& name, CaptureProfile profile)
{
    std::lock_guard guard(registry().lock);
    registry().profiles[name] = std::move(profile);
}

// Forgetting a name that was not registered does nothing.
void CaptureProfile::forget(const std::string& name)
{
    std::lock_guard guard(registry().lock);
    registry().profiles.erase(name);
}
