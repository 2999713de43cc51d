/*
 * Hands out the list of capture devices for the current device profile. The list is built from the
 * capture profile when its entry, keyed by profile name, is missing or empty, and kept until
 * reset() clears the map. One lock covers both lookup and building, so two threads asking first
 * get the same device objects.
 */
#include <AVFoundation/capture/CaptureDevices.h>

#include <UIKit/UIDeviceProfile.h>

#include <map>
#include <mutex>

namespace CaptureDevices {

namespace {

struct Registry {
    std::mutex lock;
    std::map<std::string, std::vector<Ref<AVCaptureDevice>>> byProfile;
};

Registry& registry()
{
    static Registry r;
    return r;
}

const char* nameFor(AVCaptureDevicePosition position)
{
    return position == AVCaptureDevicePosition::front ? "Front Camera" : "Back Camera";
}

std::vector<Ref<AVCaptureDevice>> build(const CaptureProfile& profile)
{
    std::vector<Ref<AVCaptureDevice>> devices;
    int index = 0;
    for (const auto& camera : profile.cameras) {
        // The number counts cameras in profile order, from 0, so reordering a profile's cameras
        // changes their ids.
        const std::string id = "com.apple.avfoundation.avcapturedevice.built-in_video:" + std::to_string(index++);
        devices.push_back(make<AVCaptureDevice>(id, nameFor(camera.position), camera));
    }
    if (profile.hasMicrophone)
        devices.push_back(make<AVCaptureDevice>(profile.microphoneFrequency));
    return devices;
}

} // namespace

std::vector<Ref<AVCaptureDevice>> current()
{
    const std::string name = UIDeviceProfile::current().name;
    std::lock_guard guard(registry().lock);
    auto& devices = registry().byProfile[name];
    if (devices.empty())
        devices = build(CaptureProfile::current());
    // The caller gets its own vector of references, which a later reset() leaves intact.
    return devices;
}

void reset()
{
    std::lock_guard guard(registry().lock);
    registry().byProfile.clear();
}

} // namespace CaptureDevices
