#pragma once
// UIDevice: the phone of the current profile. orientation is what the motion engine or the
// simulator last set (portrait at start); setting it posts
// UIDeviceOrientationDidChangeNotification on the default notification centre when the
// value changes.
//
// Main thread only.
#include <ObjC/NSObject.h>

#include <string>

enum class UIDeviceOrientation : long {
    unknown = 0,
    portrait = 1,
    portraitUpsideDown = 2,
    landscapeLeft = 3,
    landscapeRight = 4,
    faceUp = 5,
    faceDown = 6,
};

enum class UIUserInterfaceIdiom : long { unspecified = -1, phone = 0, pad = 1 };

inline constexpr const char* UIDeviceOrientationDidChangeNotification = "UIDeviceOrientationDidChangeNotification";

class UIDevice : public NSObject {
public:
    OBJC_CLASS(UIDevice, NSObject)

    static Ref<UIDevice> currentDevice();

    UIDeviceOrientation orientation() const { return m_orientation; }
    void setOrientation(UIDeviceOrientation orientation);
    bool isGeneratingDeviceOrientationNotifications() const { return m_generating > 0; }
    void beginGeneratingDeviceOrientationNotifications() { ++m_generating; }
    void endGeneratingDeviceOrientationNotifications()
    {
        if (m_generating > 0)
            --m_generating;
    }

    UIUserInterfaceIdiom userInterfaceIdiom() const { return UIUserInterfaceIdiom::phone; }
    bool isMultitaskingSupported() const { return true; }
    std::string systemName() const { return "iOS"; }
    std::string systemVersion() const { return "16.0"; }
    std::string name() const;
    std::string model() const;

private:
    UIDeviceOrientation m_orientation = UIDeviceOrientation::portrait;
    int m_generating = 0;
};
