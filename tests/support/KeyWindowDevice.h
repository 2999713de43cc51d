#pragma once
// A fresh device (TemporaryDevice, or a fixture built on it) in the default profile and light
// appearance, with a key window whose root is a new `Root`, the printed lines captured instead of written out, and
// the manual clock: time moves only through advance(). Tear-down dismisses whatever the root
// still presents and lets the released screens finish before the device goes.
//
// A fixture that needs more of the device (access granted, fresh hardware) calls SetUp() first
// and then sets it up; one that holds screens of its own drops them in releaseScreens().
#include <support/TemporaryDevice.h>

#include <Dispatch/Clock.h>
#include <Dispatch/Testing.h>
#include <Foundation/Log.h>
#include <UIKit/UIDeviceProfile.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UIViewController.h>
#include <UIKit/UIWindow.h>

template<class Root = UIViewController, class DeviceFixture = TemporaryDevice>
struct KeyWindowDevice : DeviceFixture {
    Ref<UIWindow> window;
    Ref<Root> root;
    Log::Capture log;

    void SetUp() override
    {
        DeviceFixture::SetUp();
        Log::setStandardOutputEnabled(false);
        UIDeviceProfile::setCurrent("iphone-14");
        UIScreen::mainScreen()->setDeviceUserInterfaceStyle(UIUserInterfaceStyle::light);
        window = make<UIWindow>();
        root = make<Root>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        settle();
    }

    void TearDown() override
    {
        settle();
        if (root && root->presentedViewController())
            root->dismissViewControllerAnimated(false);
        settle();
        releaseScreens();
        window.reset();
        root.reset();
        settle();
        DeviceFixture::TearDown();
    }

    // Called in tear-down once the root presents nothing and the dismissal has run.
    virtual void releaseScreens() { }

    // Runs what is due now: main-queue blocks, timers at this instant, background queues.
    static void settle() { ASSERT_TRUE(Dispatch::runUntilIdle()); }
    static void advance(double seconds)
    {
        Clock::advance(seconds);
        settle();
    }
};
