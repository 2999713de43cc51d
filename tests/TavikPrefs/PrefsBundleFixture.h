#pragma once
// The settings bundle's pages as the Settings app shows them: a fresh device, a key window whose
// root is a navigation controller, the manual clock, the printed lines and the device log.
// Helpers tap through the window and read the enable switch as another process would.
#include <support/TemporaryDevice.h>

#include <TavikPrefs/TVKHomeViewController.h>
#include <TavikPrefs/TVKToggleView.h>

#include <Dispatch/Clock.h>
#include <Dispatch/Testing.h>
#include <Foundation/DeviceLog.h>
#include <Foundation/Log.h>
#include <QuorvaneKit/QVPrefsManager.h>
#include <UIKit/UIDeviceProfile.h>
#include <UIKit/UINavigationController.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UITouchSynthesis.h>
#include <UIKit/UIWindow.h>

struct PrefsBundleFixture : TemporaryDevice {
    static constexpr const char* domain = "com.quorvane.TavikPrefs";

    Ref<UIWindow> window;
    Ref<UINavigationController> navigation;
    Log::Capture log;

    void SetUp() override
    {
        TemporaryDevice::SetUp();
        Log::setStandardOutputEnabled(false);
        UIDeviceProfile::setCurrent("iphone-14");
        UIScreen::mainScreen()->setDeviceUserInterfaceStyle(UIUserInterfaceStyle::light);
        DeviceLog::clear();
        window = make<UIWindow>();
        navigation = make<UINavigationController>();
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        settle();
    }
    void TearDown() override
    {
        window.reset();
        navigation.reset();
        settle();
        TemporaryDevice::TearDown();
    }

    static void settle() { ASSERT_TRUE(Dispatch::runUntilIdle()); }
    static void advance(double seconds)
    {
        Clock::advance(seconds);
        settle();
    }

    // Shows the home page as the Settings app does after its row was chosen.
    Ref<TVKHomeViewController> showHome()
    {
        auto home = make<TVKHomeViewController>();
        navigation->pushViewController(home, false);
        advance(0.1);
        return home;
    }
    static void tapCentre(const UIView& view)
    {
        CGRect f = view.convertRectToView(view.bounds(), nullptr);
        UITouchSynthesis::tap(CGPointMake(CGRectGetMidX(f), CGRectGetMidY(f)));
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
