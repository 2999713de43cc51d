#pragma once
// Device profiles: the shape of the phone the platform pretends to be. A profile is a plain
// value; the table holds the built-in ones and any a test or the simulator registers, looked
// up by name. The current profile is what UIScreen, UIWindow safe areas and the tab bar read;
// tests and the simulator switch it (before building windows: windows made earlier keep their
// frames).
//
// Extending: hardware that other frameworks describe (cameras, microphone, accelerometer,
// faults) lives in their own fields of this struct; a profile added later keeps the defaults
// of fields it does not name.
#include <UIKit/UIGeometry.h>

#include <optional>
#include <string>
#include <vector>

struct UIDeviceCameraProfile {
    std::string position; // "back" or "front"
    bool hasFlash = false;
    bool hasTorch = false;
    double maxZoomFactor = 1;
};

struct UIDeviceProfile {
    std::string name;
    std::string model = "iPhone";
    CGSize screenSize;          // points, portrait
    double scale = 1;           // pixels per point
    UIEdgeInsets safeAreaInsets;
    double tabBarHeight = 49;   // the bar itself, without the bottom safe area
    std::vector<UIDeviceCameraProfile> cameras;
    bool hasMicrophone = true;
    bool hasAccelerometer = true;

    // 49 + the bottom safe area: the tab bar's frame height.
    double tabBarFrameHeight() const { return tabBarHeight + safeAreaInsets.bottom; }

    // "iphone-14" (default) and "iphone-se", plus registered ones.
    static std::optional<UIDeviceProfile> named(const std::string& name);
    static std::vector<std::string> names();
    // Adds or replaces a profile of that name.
    static void registerProfile(UIDeviceProfile profile);

    static const UIDeviceProfile& current();
    // False (and nothing changes) for an unknown name.
    static bool setCurrent(const std::string& name);
    static void setCurrent(UIDeviceProfile profile);
};
