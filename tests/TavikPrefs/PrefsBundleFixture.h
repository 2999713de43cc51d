#pragma once
// The settings bundle's pages as the Settings app shows them: a fresh device, a key window whose
// root is a navigation controller (`root`), the manual clock, the printed lines and the device log.
// Helpers tap through the window and read the enable switch as another process would.
#include <support/KeyWindowDevice.h>

#include <TavikPrefs/TVKHomeViewController.h>
#include <TavikPrefs/TVKToggleView.h>

#include <Foundation/DeviceLog.h>
#include <QuorvaneKit/QVPrefsManager.h>
#include <UIKit/UINavigationController.h>
#include <UIKit/UITouchSynthesis.h>

struct PrefsBundleFixture : KeyWindowDevice<UINavigationController> {
    static constexpr const char* domain = "com.quorvane.TavikPrefs";

    void SetUp() override
    {
        KeyWindowDevice::SetUp();
        DeviceLog::clear();
    }

    // Shows the home page as the Settings app does after its row was chosen.
    Ref<TVKHomeViewController> showHome()
    {
        auto home = make<TVKHomeViewController>();
        root->pushViewController(home, false);
        advance(0.1);
        return home;
    }
    static std::optional<bool> storedSwitch()
    {
        auto value = make<QVPrefsManager>()->objectForKey("toggleTavik", domain);
        if (!value)
            return std::nullopt;
        return value->asBool();
    }
    static std::vector<std::string> haptics()
    {
        std::vector<std::string> details;
        for (const auto& event : DeviceLog::events("haptic"))
            details.push_back(event.detail);
        return details;
    }
};
