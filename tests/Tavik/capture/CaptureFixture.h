#pragma once
// A fresh device with a key window on the default profile whose root is a plain controller,
// the manual clock, and the printed lines. Time moves only through advance().
#include <support/TemporaryDevice.h>

#include <Dispatch/Clock.h>
#include <Dispatch/Testing.h>
#include <Foundation/Log.h>
#include <UIKit/UIDeviceProfile.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UIViewController.h>
#include <UIKit/UIWindow.h>

struct CaptureFixture : TemporaryDevice {
    Ref<UIWindow> window;
    Ref<UIViewController> root;
    Log::Capture log;

    void SetUp() override
    {
        TemporaryDevice::SetUp();
        Log::setStandardOutputEnabled(false);
        UIDeviceProfile::setCurrent("iphone-14");
        UIScreen::mainScreen()->setDeviceUserInterfaceStyle(UIUserInterfaceStyle::light);
        window = make<UIWindow>();
        root = make<UIViewController>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        settle();
    }

    void TearDown() override
    {
        window.reset();
        root.reset();
        settle();
        TemporaryDevice::TearDown();
    }

    // Runs what is due now: main-queue blocks, timers at this instant, background queues.
    static void settle() { ASSERT_TRUE(Dispatch::runUntilIdle()); }
    static void advance(double seconds)
    {
        Clock::advance(seconds);
        settle();
    }
};
